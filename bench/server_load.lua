-- wrk script for a load run on fernhollow-server: 60% rank reads (around-me, one row),
-- 30% top-10 reads and 10% uploads, each by a random player of the tokens file that
-- `server_bench fill` wrote. Run it against 127.0.0.1 only, bounded by wrk's -d:
--   wrk -t4 -c256 -d15s --latency -s bench/server_load.lua http://127.0.0.1:8080 -- /tmp/tokens.txt

local tokens = {}
local threads = 0

function setup(thread)
  threads = threads + 1
  thread:set("id", threads)
end

function init(args)
  for line in io.lines(args[1] or "/tmp/fernhollow-tokens.txt") do
    tokens[#tokens + 1] = line
  end
  math.randomseed(os.time() * 100 + (id or 0))
end

function request()
  local token = tokens[math.random(#tokens)]
  local headers = { ["Authorization"] = "Bearer " .. token }
  local r = math.random()
  if r < 0.6 then
    return wrk.format("GET", "/v1/boards/best_score/around-me?limit=1", headers)
  elseif r < 0.9 then
    return wrk.format("GET", "/v1/boards/best_score/top?limit=10", headers)
  end
  headers["Content-Type"] = "application/json"
  return wrk.format("POST", "/v1/boards/best_score/scores", headers,
                    '{"value": ' .. math.random(0, 12000000) .. '}')
end

function done(summary, latency, requests)
  io.write(string.format("non-200 answers: %d (socket errors: connect %d, read %d, write %d, timeout %d)\n",
                         summary.errors.status, summary.errors.connect, summary.errors.read,
                         summary.errors.write, summary.errors.timeout))
end
