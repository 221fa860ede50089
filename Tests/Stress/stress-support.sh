# Sourced by the stress checks in this folder: a work folder, busy loops that keep the machine's
# cores busy beside the games, and the end of every process a check started (and of its work
# folder) when the check ends or is interrupted.
#   start_busy_loops N   starts N busy loops
#   started_pids+=(PID)  ends PID with the check
work=$(mktemp -d)
started_pids=()
stop_started() {
  for pid in "${started_pids[@]}"; do kill "$pid" 2>/dev/null; done
  wait 2>/dev/null
  rm -rf "$work"
}
trap stop_started EXIT
trap 'exit 130' INT TERM

start_busy_loops() {
  local loop
  for ((loop = 0; loop < $1; ++loop)); do
    ( while :; do :; done ) &
    started_pids+=($!)
  done
}
