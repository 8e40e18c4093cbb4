# The options of scripts/run and scripts/play, read and checked before anything runs.
# Sourced by both.

# The player's own options that the scripts pass on, in the order of zarn-player --help:
# those that take a value, and those that do not. Kept in step with the player's help (the
# scripts' tests compare them).
play_player_valued=(--data --platform --network --language --server --answer --play --frames --seconds --fps --step --view)
play_player_flags=(--debug)

# The calling script sets play_me (its name), play_usage (its arguments before the options)
# and play_about (what it does).
play_help() {
  cat <<HELP
usage: $play_me $play_usage[options] [player options]

$play_about

options:
  --forced-update   the server asks for a newer application and forces the update
  --failing-server  the version request fails once (503); the player presses the retry
  --carrier         a carrier data network, on a phone of its own that starts without the
                    content on every run: the download asks first (with --answer cancel
                    the player declines and the game quits)
  --fresh           start from an empty phone (the content is downloaded again)
  --state DIR       keep the phone's data and the server's files there
                    (default: the build folder's run/)
  -h, --help        show this help

Any other option is the player's and is passed on to it (--answer BUTTON, --play SECONDS,
--view KIND, ...): zarn-player --help, in the build folder, lists them.
HELP
}

play_problem() {
  printf "%s: %s\nTry '%s --help'.\n" "$play_me" "$1" "$play_me" >&2
  exit 2
}

# play_read_options ARGS...: checks the arguments; on a problem says so and exits 2, on -h or
# --help shows the help and exits 0. Sets play_forced, play_failing, play_carrier, play_fresh,
# play_state (empty: the default) and play_player_args (what goes to the player).
play_read_options() {
  local arg known o
  play_forced=0 play_failing=0 play_carrier=0 play_fresh=0 play_state=""
  play_player_args=()
  while [ $# -gt 0 ]; do
    arg=$1
    case "$arg" in
      --forced-update) play_forced=1 ;;
      --failing-server) play_failing=1 ;;
      --carrier) play_carrier=1 ;;
      --fresh) play_fresh=1 ;;
      -h|--help) play_help; exit 0 ;;
      --state)
        [ $# -ge 2 ] || play_problem "option '$arg' requires an argument"
        play_state=$2
        shift ;;
      *)
        known=""
        for o in "${play_player_flags[@]}"; do [ "$arg" = "$o" ] && known=flag; done
        for o in "${play_player_valued[@]}"; do [ "$arg" = "$o" ] && known=valued; done
        case "$known" in
          flag) play_player_args+=("$arg") ;;
          valued)
            [ $# -ge 2 ] || play_problem "option '$arg' requires an argument"
            play_player_args+=("$arg" "$2")
            shift ;;
          *)
            case "$arg" in
              -*) play_problem "unrecognized option '$arg'" ;;
              *) play_problem "unexpected argument '$arg'" ;;
            esac ;;
        esac ;;
    esac
    shift
  done
}
