#!/usr/bin/env bash
# Serves the built web site on a free 127.0.0.1 port and runs the browser tests against it.
# usage: tests/web/run.sh   (after scripts/web --build-only); exits non-zero when a test fails.
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
root="$(cd "$here/../.." && pwd)"
site="${SITE:-$root/build-web/site}"
probe="$root/build-web/probe"

if [ ! -f "$site/plorvane.js" ]; then
  echo "run.sh: $site has no build; run scripts/web --build-only first" >&2
  exit 2
fi
if [ ! -d "$here/node_modules/playwright-core" ]; then
  echo "run.sh: playwright-core missing; run scripts/setup" >&2
  exit 2
fi

free_port() {
  python3 -c 'import socket; s=socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1]); s.close()'
}

servers=()
cleanup() { for p in "${servers[@]}"; do kill "$p" 2>/dev/null || true; done; }
trap cleanup EXIT

# Starts a static server for a folder and sets url once it answers (no subshell: the
# server's id must reach cleanup).
serve() {
  local dir="$1" port
  port="$(free_port)"
  python3 -m http.server "$port" --bind 127.0.0.1 --directory "$dir" >"$root/build-web/http-$port.log" 2>&1 &
  servers+=("$!")
  for _ in $(seq 1 50); do
    if python3 -c "import urllib.request; urllib.request.urlopen('http://127.0.0.1:$port/', timeout=1)" 2>/dev/null; then
      url="http://127.0.0.1:$port/"
      return 0
    fi
    sleep 0.1
  done
  echo "run.sh: the server for $dir did not start" >&2
  return 1
}

# The real leaderboard server (the native build's) on a free port with a throwaway store:
# every page of these tests talks to it (?leaderboard=, see browser.mjs).
lb_bin="$root/build/server/plorvane-server"
if [ ! -x "$lb_bin" ]; then
  echo "== building the leaderboard server"
  cmake -S "$root" -B "$root/build" -DCMAKE_BUILD_TYPE=Release >/dev/null
  cmake --build "$root/build" -j4 --target plorvane-server >/dev/null
fi
lb_dir="$(mktemp -d)"
lb_port="$(free_port)"
"$lb_bin" --listen "127.0.0.1:$lb_port" --store "sqlite:$lb_dir/lb.sqlite" --rate-limit 0 --threads 2 \
  >"$root/build-web/leaderboard-server.log" 2>&1 &
servers+=("$!")
trap 'cleanup; rm -rf "$lb_dir"' EXIT
export PLORVANE_LEADERBOARD_URL="http://127.0.0.1:$lb_port/"
for _ in $(seq 1 50); do
  python3 -c "import urllib.request; urllib.request.urlopen('${PLORVANE_LEADERBOARD_URL}send_score?ime=probe&name_game=probe&score=0&player_name=probe', timeout=1)" 2>/dev/null && break
  sleep 0.1
done

status=0
serve "$site"
echo "== smoke test on $url"
node "$here/smoke.mjs" "$url" "$root/build-web/smoke.png" || status=1
echo "== Rotate Mode on $url"
node "$here/rotate.mjs" "$url" "$root/build-web/rotate.png" || status=1
echo "== leaderboard on $url against $PLORVANE_LEADERBOARD_URL"
node "$here/leaderboard.mjs" "$url" "$PLORVANE_LEADERBOARD_URL" "$root/build-web/leaderboard.png" || status=1
echo "== installable web app on $url"
node "$here/install.mjs" "$url" || status=1
echo "== the first tutorial on $url"
node "$here/tutorial.mjs" "$url" "$root/build-web/tutorial.png" || status=1
echo "== adverts on $url"
node "$here/adverts.mjs" "$url" "$root/build-web/adverts.png" || status=1
echo "== the data folder in IndexedDB on $url"
node "$here/storage.mjs" "$url" || status=1
echo "== the cache folder in IndexedDB on $url"
node "$here/cache.mjs" "$url" || status=1

# The host test runs the platform layer alone, in a program of its own built here.
echo "== building the host test program"
if NODE_PATH=/usr/share/nodejs cmake --build "$root/build-web" -j"${JOBS:-$(nproc)}" --target plorvane_web_probe >"$root/build-web/probe-build.log" 2>&1; then
  cp "$root/src/platform/web/index.html" "$root/src/platform/web/sw.js" "$site"/manifest.webmanifest "$site"/icon-*.png "$probe/"
  serve "$probe"
  echo "== host test on $url"
  node "$here/host.mjs" "$url" || status=1
else
  echo "run.sh: building the host test program failed (see build-web/probe-build.log)" >&2
  status=1
fi
exit "$status"
