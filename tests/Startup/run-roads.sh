#!/usr/bin/env bash
# The run command as a new user meets it, on one phone: each run ends by itself with status 0
# and stops its server; the first run downloads the content and the game plays until the back
# key; the second starts from the cache and downloads nothing. Then, on that warm phone, the
# carrier roads still have something to ask about: --carrier asks before the download and
# plays on, --carrier --answer cancel declines it and the game quits; neither touches the
# phone of the normal runs, which still downloads nothing.
# Usage: run-roads.sh COMMAND... (scripts/run, or scripts/play BUILD-DIR); the phone's folder
# and the options of a plain, quick run are added to it.
set -uo pipefail
state=$(mktemp -d)
trap 'rm -rf "$state"' EXIT

fail() {
  echo "$road: $1"
  echo "$out"
  exit 1
}
# A plain line of the player, after its frame and time.
has() { grep -qE "^\[frame [0-9]+ [0-9]+\.[0-9]{2}s\] $1\$" <<<"$out"; }

# A download logs its file count once, before anything is asked or fetched.
run() { # ROAD EXPECTED-DOWNLOADS EXPECTED-END [options...]
  road=$1 downloads_expected=$2 end=$3
  shift 3
  out=$("$@" --state "$state" --view plain --fps 0 --play 0.2 --seconds 60 2>&1)
  status=$?
  [ "$status" = 0 ] || fail "status $status"
  downloads=$(grep -c '个更新文件' <<<"$out")
  [ "$downloads" = "$downloads_expected" ] || fail "$downloads downloads, not $downloads_expected"
  has "\[player\] $end after .*" || fail "did not end with: $end"
  server=$(sed -n 's/^play: zarn-serve on \(http[^ ]*\) .*/\1/p' <<<"$out")
  if curl -s -o /dev/null --max-time 2 "$server"; then fail "the server at $server still answers"; fi
}

played="the game played and the back key quit it"
run "first run" 1 "$played" "$@"
has '\[log\] \[ZarnHot\] Start' || fail "the game's Start was not called"
run "second run" 0 "$played" "$@"

run "carrier" 1 "$played" "$@" --carrier
has '\[dialog\] .* \[[^]]*\] \[[^]]*\]' || fail "no question with two buttons before the download"
run "carrier declined" 1 "the download was declined and the game quit" "$@" --carrier --answer cancel
has '\[dialog\] .* \[[^]]*\] \[[^]]*\]' || fail "no question with two buttons"
has '\[dialog\] pressed \[.*\]' || fail "no answer"
if has '\[log\] \[ZarnHot\] Start'; then fail "the game started"; fi
run "third run" 0 "$played" "$@"
echo "run-roads: the first run downloaded, the second did not; the carrier roads asked on a warm phone"
