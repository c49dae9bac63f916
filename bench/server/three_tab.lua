-- wrk script: three-table requests from random players of the seeded board. Each sends a
-- random score from 0 to BENCH_MAX_SCORE (default 4000; the seeded scores average 2000),
-- so many requests raise a best score; BENCH_MAX_SCORE=0 gives a load that only reads.
local players = tonumber(os.getenv("BENCH_PLAYERS") or "100000")
local maxScore = tonumber(os.getenv("BENCH_MAX_SCORE") or "4000")
local board = os.getenv("BENCH_BOARD") or "Zumbar2Kt0808"
local counter = 0

function setup(thread)
  counter = counter + 1
  thread:set("seed", counter)
end

function init(args)
  math.randomseed(seed * 7919)
end

request = function()
  local id = math.random(0, players - 1)
  local score = math.random(0, maxScore)
  local path = "/get_send_score_three_tab?ime=bench-" .. id .. "&name_game=" .. board ..
      "&mode_game=Zumbar2Kt0808&score=" .. score .. "&player_name=Player" .. id ..
      "&avt=0&take=10&page=0&type=0&around=4"
  return wrk.format("GET", path)
end

local statuses = {}
response = function(status, headers, body)
  if status ~= 200 then statuses[status] = (statuses[status] or 0) + 1 end
end

done = function(summary, latency, requests)
  io.write(string.format("requests/s %.0f  p50 %.2f ms  p99 %.2f ms  non-2xx %d  errors %d\n",
    summary.requests / (summary.duration / 1e6), latency:percentile(50) / 1000,
    latency:percentile(99) / 1000, summary.errors.status,
    summary.errors.connect + summary.errors.read + summary.errors.write + summary.errors.timeout))
end
