-- wrk's requests for the server benchmarks, so that every throughput figure comes from one
-- client. Arguments after wrk's `--`:
--   MODE USERS_FILE PREFIX
-- MODE: top (the held top-50, each request with the next user's token), writes (durable writes, each to a key of its own under BenchWrites/PREFIX<thread>/,
-- with the operator's key, the USERS_FILE's first line), scores (each user overwriting its own
-- weekly entry), mix (nine held top-50 reads, then one score write), signin (guest sign-in).
-- USERS_FILE: "admin KEY" on its first line, then one "USER_ID TOKEN" per line; each wrk thread
-- takes its own share of the users.

local threads = {}
local count = 0

function setup(thread)
  count = count + 1
  thread:set("id", count)
  table.insert(threads, thread)
end

local mode, prefix
local admin
local users = {}
local n = 0
local user = 0
local top = "/v1/tree/Scores/Run?orderBy=ScoreCount&limitToLast=50"

function init(args)
  mode = args[1]
  prefix = args[3] or "w"
  local all = {}
  for line in io.lines(args[2]) do
    local a, b = line:match("^(%S+) (%S+)$")
    if a == "admin" then admin = b elseif a then table.insert(all, {id = a, token = b}) end
  end
  -- Threads are numbered 1.. in setup; the count is not known here, so take every 16th user
  -- starting at this thread's (wrk runs at most 16 threads in these scripts).
  for i = id, #all, 16 do table.insert(users, all[i]) end
  if #users == 0 then users = all end
end

local function score_write(u)
  n = n + 1
  local body = string.format('{"Id":"%s","ScoreCount":%d,"Name":"Bench","TimeStamp":{"$serverTime":true}}', u.id, n)
  return wrk.format("PUT", "/v1/tree/Scores/Run/" .. u.id,
    {["Authorization"] = "Bearer " .. u.token, ["Content-Type"] = "application/json"}, body)
end

function request()
  if mode == "signin" then
    return wrk.format("POST", "/v1/auth/guest", {["Content-Length"] = "0"}, "")
  end
  if mode == "writes" then
    n = n + 1
    local body = string.format('{"n":%d}', n)
    return wrk.format("PUT", string.format("/v1/tree/BenchWrites/%s%d/n%d", prefix, id, n),
      {["Authorization"] = "Bearer " .. admin, ["Content-Type"] = "application/json"}, body)
  end
  user = user % #users + 1
  local u = users[user]
  if mode == "scores" then return score_write(u) end
  if mode == "top" then return wrk.format("GET", top, {["Authorization"] = "Bearer " .. u.token}) end
  -- mix: one request in ten a score write, the rest the held top-50
  n = n + 1
  if n % 10 == 0 then return score_write(u) end
  return wrk.format("GET", top, {["Authorization"] = "Bearer " .. u.token})
end
