#!/usr/bin/env bash
# The run command before it runs and when it is stopped:
#   - its help comes at once, and a wrong option is refused with status 2, before set-up,
#     build or server (scripts/run and scripts/play alike);
#   - the player options it passes on are those that zarn-player --help lists;
#   - stopped from outside, by TERM (a CI runner, an IDE's stop button, a supervisor) or INT
#     (Ctrl-C), once the player runs: the player and the server of that run end with it.
# Usage: run-stop.sh BUILD-DIR
set -uo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
build=$(cd "$1" && pwd)
# Background jobs of a script ignore INT unless job control is on.
set -m
failures=0
fail() {
  echo "FAIL: $1"
  failures=$((failures + 1))
}

cd "$root" || exit 1
# Help and option checks: command, expected status, expected first line of the output.
while IFS='|' read -r command status first; do
  out=$(eval "$command" 2>&1)
  got=$?
  [ "$got" = "$status" ] || fail "$command: status $got, not $status"
  [ "$(head -n 1 <<<"$out")" = "$first" ] || fail "$command: first line '$(head -n 1 <<<"$out")', not '$first'"
  if grep -q '^setup:\|^play: zarn-serve' <<<"$out"; then fail "$command: ran set-up or the server"; fi
done <<TABLE
bash scripts/run --help|0|usage: scripts/run [options] [player options]
bash scripts/run -h|0|usage: scripts/run [options] [player options]
bash scripts/run --answer cancel --help|0|usage: scripts/run [options] [player options]
bash scripts/run --bogus|2|scripts/run: unrecognized option '--bogus'
bash scripts/run --carrier --answer|2|scripts/run: option '--answer' requires an argument
bash scripts/run --state|2|scripts/run: option '--state' requires an argument
bash scripts/run cancel|2|scripts/run: unexpected argument 'cancel'
bash scripts/play "$build" --help|0|usage: scripts/play BUILD-DIR [options] [player options]
bash scripts/play "$build" --bogus|2|scripts/play: unrecognized option '--bogus'
bash scripts/play|2|scripts/play: missing the build folder
TABLE
out=$(bash scripts/run --bogus 2>&1)
[ "$out" = "scripts/run: unrecognized option '--bogus'
Try 'scripts/run --help'." ] || fail "the refusal of --bogus: $out"
help=$(bash scripts/run --help)
for option in --forced-update --failing-server --carrier --fresh --state "zarn-player --help"; do
  grep -q -- "$option" <<<"$help" || fail "the help does not name $option"
done

# The options passed on, against the player's own list ("  --name VALUE   text").
source scripts/lib/play-options.sh
listed=$("$build/zarn-player" --help | sed -n 's/^  \(--[a-z-]*\)\( [A-Z][A-Z]*\)\{0,1\} .*/\1\2/p' |
  sed 's/ [A-Z]*$/ value/' | sort)
kept=$( { printf '%s value\n' "${play_player_valued[@]}"; printf '%s\n' "${play_player_flags[@]}"; } | sort)
[ "$listed" = "$kept" ] || fail "the player's options and the scripts' list differ:
$(diff <(echo "$listed") <(echo "$kept"))"

# Stopped from outside once the player runs.
for signal in TERM INT; do
  state=$(mktemp -d)
  bash scripts/play "$build" --state "$state" --view plain --play never --seconds 60 > "$state/out" 2>&1 &
  play=$!
  for _ in $(seq 1 600); do
    grep -q '\[screen\] up' "$state/out" && break
    kill -0 "$play" 2>/dev/null || break
    sleep 0.1
  done
  if ! grep -q '\[screen\] up' "$state/out"; then
    fail "$signal: the player did not start"
    cat "$state/out"
  fi
  kill -"$signal" "$play"
  wait "$play"
  status=$?
  expected=$((128 + $(kill -l "$signal")))
  [ "$status" = "$expected" ] || fail "$signal: scripts/play ended with $status, not $expected"
  # The run's processes name its state folder in their arguments.
  left=$(pgrep -f -- "$state/")
  if [ -n "$left" ]; then
    fail "$signal: left running: $(ps -o args= -p "$(echo $left | tr ' ' ',')")"
    for pid in $left; do kill "$pid" 2>/dev/null; done
  fi
  rm -rf "$state"
done

[ "$failures" = 0 ] || exit 1
echo "run-stop: help and option checks before anything runs; TERM and INT stop the player and the server"
