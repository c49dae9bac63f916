#!/usr/bin/env bash
# Load benchmark of the leaderboard server: three-table requests from wrk on loopback
# against a board of N players, for each store. Bounded: DURATION seconds per store.
#   bench/server/run.sh [sqlite|redis|all] [DURATION] [PLAYERS]
# Environment: BENCH_CONNECTIONS (64), BENCH_THREADS (server threads, 4), BENCH_MAX_SCORE
# (highest score sent, 4000; 0 for a load that never raises a score), BENCH_PORT, BENCH_REDIS_PORT.
set -euo pipefail
cd "$(dirname "$0")/../.."
which=${1:-all}
duration=${2:-20}
players=${3:-100000}
threads=${BENCH_THREADS:-4}
connections=${BENCH_CONNECTIONS:-64}
port=${BENCH_PORT:-18181}
redis_port=${BENCH_REDIS_PORT:-16379}

cmake -S . -B build -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build build -j"$(nproc 2>/dev/null || echo 2)" --target plorvane-server plorvane_server_seed >/dev/null
work=$(mktemp -d)
pids=()
cleanup() {
  for p in "${pids[@]}"; do kill "$p" 2>/dev/null || true; wait "$p" 2>/dev/null || true; done
  [ -n "${BENCH_KEEP:-}" ] && echo "kept $work" && return
  rm -rf "$work"
}
trap cleanup EXIT

# CPU seconds (user + system) a process has used so far.
cpu_seconds() {
  awk -v hz="$(getconf CLK_TCK)" '{ printf "%.1f", ($14 + $15) / hz }' "/proc/$1/stat"
}

wait_port() {
  for _ in $(seq 100); do (exec 3<>/dev/tcp/127.0.0.1/"$1") 2>/dev/null && return 0; sleep 0.1; done
  echo "nothing listens on $1" >&2; return 1
}

run_one() {
  local name=$1 store=$2
  build/server/plorvane_server_seed "$store" Zumbar2Kt0808 "$players"
  build/server/plorvane-server --listen 127.0.0.1:"$port" --store "$store" --threads "$threads" \
    --rate-limit 1000000000 2>"$work/$name.log" &
  local server=$!
  pids+=("$server")
  wait_port "$port"
  # The first request of a board loads its tables (SQLite) before the clock starts.
  curl -s -o /dev/null "http://127.0.0.1:$port/get_more_rank?ime=warmup&name_game=Zumbar2Kt0808&take=10&page=0&type=0"
  echo "== $name: $players players, wrk -t4 -c$connections -d${duration}s, server --threads $threads"
  local before redis_before=""
  before=$(cpu_seconds "$server")
  [ -n "$redis_pid" ] && redis_before=$(cpu_seconds "$redis_pid")
  BENCH_PLAYERS=$players BENCH_MAX_SCORE=${BENCH_MAX_SCORE:-4000} wrk -t4 -c"$connections" -d"${duration}s" --latency \
    -s bench/server/three_tab.lua "http://127.0.0.1:$port/"
  local used redis_used=""
  used=$(awk -v a="$(cpu_seconds "$server")" -v b="$before" 'BEGIN { printf "%.1f", a - b }')
  [ -n "$redis_pid" ] && redis_used=$(awk -v a="$(cpu_seconds "$redis_pid")" -v b="$redis_before" \
    'BEGIN { printf ", redis-server %.1f", a - b }')
  echo "CPU seconds during the ${duration} s: server $used$redis_used"
  kill "$server"; wait "$server" 2>/dev/null || true
  echo "server log lines: $(wc -l <"$work/$name.log")"
}

redis_pid=""
if [ "$which" = sqlite ] || [ "$which" = all ]; then
  run_one sqlite "sqlite:$work/lb.sqlite"
fi
if [ "$which" = redis ] || [ "$which" = all ]; then
  redis-server --port "$redis_port" --bind 127.0.0.1 --save "" --appendonly no \
    --dir "$work" --logfile "$work/redis.log" &
  redis_pid=$!
  pids+=("$redis_pid")
  wait_port "$redis_port"
  run_one redis "redis://127.0.0.1:$redis_port"
fi
