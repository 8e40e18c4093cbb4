# served_port LOG PID: the port zarn-serve names on its first line ("listening 127.0.0.1:<port>")
# in LOG, once it has; empty when the server PID ends first or 10 seconds pass.
served_port() {
  local port="" _
  for _ in $(seq 1 200); do
    port=$(sed -n 's/^listening 127\.0\.0\.1:\([0-9]*\)$/\1/p' "$1")
    [ -n "$port" ] && break
    kill -0 "$2" 2>/dev/null || break
    sleep 0.05
  done
  printf '%s' "$port"
}
