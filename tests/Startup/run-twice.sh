#!/usr/bin/env bash
# The run command as a new user meets it, twice on one phone: each run ends by itself with
# status 0 after the game's Start and stops its server; the first run downloads the content,
# the second starts from the cache and downloads nothing.
# Usage: run-twice.sh COMMAND... (scripts/run, or scripts/play BUILD-DIR); the phone's folder
# and the options of a plain, quick run are added to it.
set -uo pipefail
state=$(mktemp -d)
trap 'rm -rf "$state"' EXIT

fail() {
  echo "run $run: $1"
  echo "$out"
  exit 1
}

for run in 1 2; do
  out=$("$@" --state "$state" --view plain --fps 0 --play 0.2 --seconds 60 2>&1)
  status=$?
  [ "$status" = 0 ] || fail "status $status"
  grep -qx '\[log\] \[ZarnHot\] Start' <<<"$out" || fail "the game's Start was not called"
  grep -q '^\[player\] the game quit' <<<"$out" || fail "the game did not quit by itself"
  downloads=$(grep -c '个更新文件' <<<"$out")
  if [ "$run" = 1 ] && [ "$downloads" != 1 ]; then fail "the first run downloaded nothing"; fi
  if [ "$run" = 2 ] && [ "$downloads" != 0 ]; then fail "the second run downloaded again"; fi
  server=$(sed -n 's/^play: zarn-serve on \(http[^ ]*\) .*/\1/p' <<<"$out")
  if curl -s -o /dev/null --max-time 2 "$server"; then fail "the server at $server still answers"; fi
done
echo "run-twice: both runs ended with status 0; the second downloaded nothing"
