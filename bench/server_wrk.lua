-- wrk's requests for the server benchmarks, so that every throughput figure comes from one
-- client. Arguments after wrk's `--`:
--   MODE USERS_FILE THREADS [PREFIX]
-- MODE: top (the held top-50, each request with the next user's token), writes (durable
-- writes, each to a key of its own under BenchWrites/PREFIX<thread>/, with the operator's key),
-- scores (each user overwriting its own weekly entry), mix (nine held top-50 reads, then one
-- score write), signin (guest sign-in).
-- USERS_FILE: "admin KEY" on its first line, then one "USER_ID TOKEN" per line (as many users
-- as connections); THREADS is wrk's -t, so that each thread takes users of its own.
-- A user's next score write waits until its last one is answered: two writes to one entry in
-- flight at once conflict on PostgreSQL and are retried, which would measure the client.

local count = 0

function setup(thread)
  count = count + 1
  thread:set("id", count)
end

local mode, prefix, admin
local users = {}
local free = {}  -- users with no score write in flight, oldest first
local byId = {}
local n = 0
local user = 0
local top = "/v1/tree/Scores/Run?orderBy=ScoreCount&limitToLast=50"

function init(args)
  mode = args[1]
  local threads = tonumber(args[3]) or 1
  prefix = args[4] or "w"
  local all = {}
  for line in io.lines(args[2]) do
    local a, b = line:match("^(%S+) (%S+)$")
    if a == "admin" then admin = b elseif a then table.insert(all, {id = a, token = b}) end
  end
  for i = id, #all, threads do
    local u = {id = all[i].id, token = all[i].token}
    table.insert(users, u)
    table.insert(free, u)
    byId[u.id] = u
  end
  if #users == 0 and mode ~= "signin" and mode ~= "writes" then
    error("no user for thread " .. id .. ": sign in at least as many users as threads")
  end
  if mode == "scores" or mode == "mix" then
    -- A written entry's reply names its path: that user may write again.
    function response(status, headers, body)
      local written = body:match('^{"path":"Scores/Run/([^"]+)"')
      if written and byId[written] then table.insert(free, byId[written]) end
    end
  end
end

local function score_write()
  -- The oldest free user; none free only after failed writes (their replies name no path).
  local u = table.remove(free, 1)
  if not u then user = user % #users + 1; u = users[user] end
  n = n + 1
  local body = string.format('{"Id":"%s","ScoreCount":%d,"Name":"Bench","TimeStamp":{"$serverTime":true}}', u.id, n)
  return wrk.format("PUT", "/v1/tree/Scores/Run/" .. u.id,
    {["Authorization"] = "Bearer " .. u.token, ["Content-Type"] = "application/json"}, body)
end

local function top_read()
  user = user % #users + 1
  return wrk.format("GET", top, {["Authorization"] = "Bearer " .. users[user].token})
end

function request()
  if mode == "signin" then
    return wrk.format("POST", "/v1/auth/guest", {["Content-Length"] = "0"}, "")
  end
  if mode == "writes" then
    n = n + 1
    return wrk.format("PUT", string.format("/v1/tree/BenchWrites/%s%d/n%d", prefix, id, n),
      {["Authorization"] = "Bearer " .. admin, ["Content-Type"] = "application/json"}, string.format('{"n":%d}', n))
  end
  if mode == "scores" then return score_write() end
  if mode == "top" then return top_read() end
  -- mix: one request in ten a score write, the rest the held top-50
  n = n + 1
  if n % 10 == 0 then return score_write() end
  return top_read()
end
