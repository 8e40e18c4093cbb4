#!/usr/bin/env bash
# Builds this game against an installed Zarn and plays it once: the installed zarn-serve serves
# the packed content on 127.0.0.1 and answers the version request, and the game's host runs until
# the game's "Start" shows in its log. Exits 0 when it does; every process it starts is stopped.
#
# usage: examples/consumer/run-test.sh PREFIX [cmake options...]
#   PREFIX           where the framework was installed (cmake --install BUILD --prefix PREFIX)
#   cmake options    passed to the game's configure step, e.g. -DGAME_SIGN_KEY=FILE
# ZARN_JOBS limits the parallel jobs of the build (default 4).
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
prefix=$(cd "${1:?usage: run-test.sh PREFIX [cmake options...]}" && pwd)
shift
work=$(mktemp -d)
pids=()
finish() {
  for pid in "${pids[@]}"; do
    kill "$pid" 2>/dev/null || true
    wait "$pid" 2>/dev/null || true
  done
  rm -rf "$work"
}
trap finish EXIT

# The server comes first: the game's build names its address in the build profile. It serves
# the folder the build packs into and writes its port on its first line.
mkdir -p "$work/build/server"
replies="$work/versions.json"
echo '{}' > "$replies"
"$prefix/bin/zarn-serve" --versions "$replies" "$work/build/server" > "$work/serve.out" 2>&1 &
pids+=($!)
port=""
for _ in $(seq 1 200); do
  port=$(sed -n 's/^listening 127\.0\.0\.1:\([0-9]*\)$/\1/p' "$work/serve.out")
  [ -n "$port" ] && break
  kill -0 "${pids[0]}" 2>/dev/null || break
  sleep 0.05
done
if [ -z "$port" ]; then
  echo "run-test: zarn-serve did not start:" >&2
  cat "$work/serve.out" >&2
  exit 1
fi
url="http://127.0.0.1:$port/"
# The version reply names the server itself as the content address; read afresh per request.
cat > "$replies" <<JSON
{"Android": {"Platform": "Android", "AppVersion": "1.0.0", "ResVersion": 1, "IsForcedUpdate": false,
  "ApkState": 0, "ResURL": "$url", "AppDownloadURL": "", "ServState": 0, "LoginUrl": ""}}
JSON

export CC=${CC:-clang} CXX=${CXX:-clang++}
cmake -S "$here" -B "$work/build" -G Ninja -DCMAKE_PREFIX_PATH="$prefix" -DGAME_SERVER_URL="$url" "$@" >/dev/null
cmake --build "$work/build" -j"${ZARN_JOBS:-4}" >/dev/null

"$work/build/consumer-host" --data "$work/device" --seconds 60 > "$work/host.out" 2>&1 &
host=$!
pids+=("$host")
started=0
for _ in $(seq 1 600); do
  if grep -q "Game Start: 2 levels" "$work/host.out"; then started=1; break; fi
  kill -0 "$host" 2>/dev/null || break
  sleep 0.1
done
if [ "$started" = 1 ]; then
  echo "run-test: the game started on $url from the framework in $prefix"
  exit 0
fi
echo "run-test: the game did not start; its host's log:" >&2
cat "$work/host.out" >&2
exit 1
