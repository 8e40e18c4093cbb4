#!/usr/bin/env bash
# The sample game's start-up against a standard web server: nginx serves the packed content
# and the version reply as static files on 127.0.0.1, from a configuration, prefix, pid file,
# logs and temporary folders of this test's own. Three starts on one phone: a fresh one that
# downloads every bundle, a second that downloads nothing, and, after the content is packed
# again as a new version with one changed bundle, a third that downloads only that bundle.
# What was downloaded is read from the player's output (its count of files to download) and
# from nginx's access log (which files were fetched).
# Usage: nginx-road.sh BUILD-DIR SOURCE-DIR; skips (status 77) where nginx is missing.
set -uo pipefail
build=$(cd "$1" && pwd)
source_dir=$(cd "$2" && pwd)
source "$source_dir/scripts/lib/served-port.sh"
nginx=$(command -v nginx || command -v /usr/sbin/nginx)
if [ -z "$nginx" ]; then
  echo "nginx-road: skipped: nginx is not installed (scripts/setup installs nginx-light)"
  exit 77
fi

work=$(mktemp -d)
nginx_pid=""
stop() {
  if [ -n "$nginx_pid" ]; then
    kill "$nginx_pid" 2>/dev/null
    wait "$nginx_pid" 2>/dev/null
    nginx_pid=""
  fi
  rm -rf "$work"
}
trap stop EXIT
trap 'exit 130' INT
trap 'exit 143' TERM
# nginx's workers may run as another user: they read the served folder.
chmod 755 "$work"

fail() {
  echo "nginx-road: $1"
  [ -n "${out:-}" ] && echo "$out"
  [ -f "$work/nginx/error.log" ] && cat "$work/nginx/error.log"
  exit 1
}

bundles() { ls "$work/www/DefaultPackage" | grep '\.bundle$' | sort; }

# The version reply, as zarn-serve gives it for the phone's platform, written where the
# version request asks: <server>/Version?... is the file Version (the query is not read).
write_version_reply() { # URL
  local replies="$work/versions.json" listening="$work/zarn-serve.out" serve port
  sed "s|{server}|$1|g" "$source_dir/Samples/Server/Versions.json" > "$replies"
  mkdir -p "$work/empty"
  "$build/Tools/zarn-serve/zarn-serve" --versions "$replies" "$work/empty" > "$listening" 2>&1 &
  serve=$!
  port=$(served_port "$listening" "$serve")
  [ -n "$port" ] && curl -sf -o "$work/www/Version" "http://127.0.0.1:$port/Version?pf=Android"
  local got=$?
  kill "$serve" 2>/dev/null
  wait "$serve" 2>/dev/null
  [ "$got" = 0 ] || fail "zarn-serve gave no version reply: $(cat "$listening")"
}

start_nginx() {
  local port conf="$work/nginx/nginx.conf"
  mkdir -p "$work/nginx"
  for _ in $(seq 1 20); do
    port=$((20000 + RANDOM % 40000))
    url="http://127.0.0.1:$port/"
    write_version_reply "$url"
    cat > "$conf" <<CONF
daemon off;
worker_processes 1;
pid $work/nginx/nginx.pid;
lock_file $work/nginx/nginx.lock;
error_log $work/nginx/error.log;
events { worker_connections 64; }
http {
  access_log $work/nginx/access.log;
  client_body_temp_path $work/nginx/body;
  proxy_temp_path $work/nginx/proxy;
  fastcgi_temp_path $work/nginx/fastcgi;
  uwsgi_temp_path $work/nginx/uwsgi;
  scgi_temp_path $work/nginx/scgi;
  server {
    listen 127.0.0.1:$port;
    root $work/www;
  }
}
CONF
    : > "$work/nginx/error.log"
    "$nginx" -p "$work/nginx/" -c "$conf" -e "$work/nginx/error.log" 2>> "$work/nginx/error.log" &
    nginx_pid=$!
    for _ in $(seq 1 100); do
      curl -sf -o /dev/null "${url}Version" && return 0
      kill -0 "$nginx_pid" 2>/dev/null || break
      sleep 0.05
    done
    kill "$nginx_pid" 2>/dev/null
    wait "$nginx_pid" 2>/dev/null
    nginx_pid=""
    grep -q "Address already in use" "$work/nginx/error.log" || fail "nginx did not start"
  done
  fail "no free port for nginx"
}

# One start of the game on the phone; sets out, and fetched (the bundles nginx served for it).
play() { # NAME
  local before
  before=$(wc -l < "$work/nginx/access.log")
  out=$("$build/zarn-player" --data "$work/device" --server "$url" --debug --view plain --fps 0 --play 0.2 \
    --seconds 60 2>&1)
  local status=$?
  [ "$status" = 0 ] || fail "$1: the player ended with $status"
  grep -qE '^\[frame [0-9]+ [0-9.]+s\] \[log\] \[ZarnHot\] Start$' <<<"$out" || fail "$1: the game did not start"
  # "GET //DefaultPackage/<file>.bundle HTTP/1.1" 200 ...: the content address ends in "/".
  fetched=$(tail -n +"$((before + 1))" "$work/nginx/access.log" |
    sed -n 's|.*"GET /*DefaultPackage/\([^ /]*\.bundle\) HTTP/[0-9.]*" 200 .*|\1|p' | sort -u)
}

# The count of files the player said it would download ("有N个更新文件"); 0 when it said none.
to_download() { sed -n 's/.*有\([0-9]*\)个更新文件.*/\1/p' <<<"$out" | head -n 1 | grep . || echo 0; }

mkdir -p "$work/www" "$work/device"
cp -r "$build/Samples/server/DefaultPackage" "$work/www/"
start_nginx
echo "nginx-road: nginx $("$nginx" -v 2>&1 | sed 's/.*\///') on $url"

play "fresh start"
[ "$(to_download)" = "$(bundles | wc -l)" ] || fail "fresh start: $(to_download) files to download, not every bundle"
[ "$fetched" = "$(bundles)" ] || fail "fresh start: fetched
$fetched
not every bundle"

play "second start"
[ "$(to_download)" = 0 ] || fail "second start: $(to_download) files to download"
[ -z "$fetched" ] || fail "second start fetched $fetched"

# A new content version: the same content with one file of the UI bundle changed.
old=$(bundles)
cp -r "$source_dir/Samples/Content" "$work/content"
echo >> "$work/content/UI/UIHome.prefab"
rm -rf "$work/www/DefaultPackage"
release=$(sed -n 's/^ZARN_HOTFIX_RELEASE:[A-Z]*=//p' "$build/CMakeCache.txt")
"$build/Tools/zarn-pack/zarn-pack" --source "$work/content" --out "$work/www" --package-version 1.0.1 \
  --config "$build/Samples/Config.db" --hotfix "$build/Samples/hotfix" --release "${release:-1}" > "$work/pack.out" 2>&1 ||
  fail "zarn-pack: $(cat "$work/pack.out")"
changed=$(comm -13 <(echo "$old") <(bundles))
[ "$(wc -l <<<"$changed")" = 1 ] && [ -n "$changed" ] || fail "the new version changed these bundles, not one:
$changed"

play "new version"
grep -q '检测资源清单！cacheVersion:1.0.0  updateVersion:1.0.1 ' <<<"$out" || fail "new version: not 1.0.0 to 1.0.1"
[ "$(to_download)" = 1 ] || fail "new version: $(to_download) files to download, not 1"
[ "$fetched" = "$changed" ] || fail "new version: fetched
$fetched
not only the changed bundle $changed"
echo "nginx-road: a fresh start fetched $(bundles | wc -l) bundles, the second none, the new version only $changed"
