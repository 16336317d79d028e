/*
 * Builds the operator's page and the headers it is served with from text constants compiled into
 * the program. AdminPageHtml joins the pieces around the style and the script, while
 * AdminPageHeaders hashes the same two constants for the policy. Both must use the same bytes,
 * because a browser hashes exactly what stands between the tags and refuses a block whose hash is
 * not in the policy. Once loaded, the script fetches its data from the admin and board routes with
 * the operator's token and fills the page's elements by their ids.
 */
#include "server/AdminPage.h"

#include <openssl/evp.h>

#include <string>

namespace server {

namespace {

// The page's style and script are inline, each allowed by its hash in the page's
// content security policy: nothing else may run or style it, not even a name an
// operator's search shows that the page failed to escape.
constexpr std::string_view kStyle = R"css(
body{font-family:sans-serif;margin:1.5em;color:#222;background:#f6f4ef}
h1{font-size:1.4em}h2{font-size:1.1em;margin-top:1.5em;border-bottom:1px solid #bbb}
table{border-collapse:collapse;font-size:.9em}td,th{border:1px solid #ccc;padding:2px 8px;text-align:left}
th{background:#e4e0d6}input[type=text]{width:28em}textarea{width:40em}.cols{display:flex;gap:2em;flex-wrap:wrap}
#status{margin:.5em 0;font-weight:bold}#status.bad{color:#a00}#status.good{color:#060}
label{display:inline-block;width:22em;font-family:monospace}
)css";

// Requests go through call(), which adds the token, takes a 204 as an empty object since there is
// no body to parse, and turns a failed status into an exception that the handlers show in the
// status line. connect() loads configuration, boards and events in that order, and the first
// failure skips the rest. Server texts are set through textContent or input values, so a name
// holding markup appears as plain text. Handlers are attached as properties because the policy
// blocks onclick attributes. A token kept from before a reload connects at once.
constexpr std::string_view kScript = R"js(
"use strict";
const $ = (id) => document.getElementById(id);
let token = sessionStorage.getItem("fernhollowAdmin") || "";
function status(text, good) { const s = $("status"); s.textContent = text; s.className = good ? "good" : "bad"; }
async function call(method, path, body) {
  const options = { method, headers: { "Authorization": "Bearer " + token } };
  if (body !== undefined) { options.body = JSON.stringify(body); options.headers["Content-Type"] = "application/json"; }
  const answer = await fetch(path, options);
  const data = answer.status === 204 ? {} : await answer.json();
  if (!answer.ok) throw new Error(answer.status + ": " + (data.error || "failed"));
  return data;
}
function cell(row, text) { const td = document.createElement("td"); td.textContent = text; row.appendChild(td); return td; }
function table(id, headings, rows) {
  const t = $(id); t.replaceChildren();
  const head = t.insertRow(); for (const h of headings) { const th = document.createElement("th"); th.textContent = h; head.appendChild(th); }
  for (const r of rows) { const row = t.insertRow(); for (const v of r) { if (v instanceof Node) row.insertCell().appendChild(v); else cell(row, v); } }
}
async function loadConfig() {
  const config = await call("GET", "/v1/admin/config");
  const form = $("config"); form.replaceChildren();
  for (const [key, value] of Object.entries(config)) {
    const div = document.createElement("div"); const label = document.createElement("label"); label.textContent = key;
    const input = document.createElement("input"); input.type = "text"; input.name = key; input.value = value;
    div.append(label, input); form.appendChild(div);
  }
}
async function loadBoards() {
  for (const board of ["best_score", "max_area"]) {
    const page = await call("GET", "/v1/boards/" + board + "/top?limit=100");
    table("board-" + board, ["rank", "name", "value", "player id"],
          page.entries.map((e) => [e.rank, e.display_name, e.value, e.player_id]));
  }
}
async function loadEvents() {
  const data = await call("GET", "/v1/admin/events?days=14");
  table("events", ["day", "name", "count"], data.counts.map((c) => [c.day, c.name, c.count]));
}
async function find() {
  const data = await call("GET", "/v1/admin/players?query=" + encodeURIComponent($("query").value));
  const standing = (s) => s ? "#" + s.rank + " (" + s.value + ")" : "-";
  table("players", ["name", "player id", "best_score", "max_area", "", ""], data.players.map((p) => {
    const replay = document.createElement("button"); replay.textContent = "Best replay"; replay.className = "replay";
    replay.onclick = async () => {
      const path = "/v1/admin/players/" + encodeURIComponent(p.player_id) + "/replay";
      try {
        const r = await call("GET", path + "?board=best_score");
        $("replay").textContent = p.display_name + ": " + r.value + " on " + r.board + ", world " + r.world +
          ", width " + r.width + ", " + r.seconds + " s, area " + r.area + ", hits " + r.hits +
          " (" + r.kept + " kept; file: GET " + path + "/file)";
        const again = await call("POST", path + "/play?board=best_score");
        $("replay").textContent += again.reaches_value ? "; played again here: it reaches its value"
                                                       : "; played again here: it does NOT reach its value";
      } catch (e) { status(e.message, false); }
    };
    const remove = document.createElement("button"); remove.textContent = "Remove entries"; remove.className = "remove";
    remove.onclick = async () => {
      if (!confirm("Remove every board entry of " + p.display_name + "?")) return;
      try { const r = await call("DELETE", "/v1/admin/players/" + encodeURIComponent(p.player_id) + "/scores");
            status("Removed " + r.removed + " entries of " + p.display_name + ".", true); await find(); await loadBoards(); }
      catch (e) { status(e.message, false); }
    };
    return [p.display_name, p.player_id, standing(p.boards.best_score), standing(p.boards.max_area), replay, remove];
  }));
}
async function connect() {
  try { await loadConfig(); await loadBoards(); await loadEvents(); status("Connected.", true); }
  catch (e) { status(e.message, false); }
}
$("connect").onclick = () => { token = $("token").value; sessionStorage.setItem("fernhollowAdmin", token); connect(); };
$("find").onclick = () => find().catch((e) => status(e.message, false));
$("saveConfig").onclick = async () => {
  const config = {}; for (const input of $("config").querySelectorAll("input")) config[input.name] = input.value;
  try { await call("PUT", "/v1/admin/config", config); status("Configuration saved.", true); await loadConfig(); }
  catch (e) { status(e.message, false); }
};
if (token) connect();
)js";

// Leaves the head element open, so that the style block can be put in before kBody closes it.
constexpr std::string_view kHead = R"html(<!doctype html>
<html lang="en"><head><meta charset="utf-8"><title>Fernhollow operator</title>
)html";

// The ids are the script's only link to these elements, so renaming one here means renaming it in
// kScript too. The two board tables are found as "board-" plus the board's name, which must stay
// the name the boards route accepts. The save button stands outside the form, so a click runs the
// script's PUT and submits nothing.
constexpr std::string_view kBody = R"html(</head><body>
<h1>Fernhollow operator</h1>
<div><input id="token" type="password" placeholder="admin token"> <button id="connect">Connect</button></div>
<div id="status">Not connected.</div>
<h2>Remote configuration</h2>
<form id="config"></form><button id="saveConfig">Save configuration</button>
<h2>Boards (top 100)</h2>
<div class="cols"><div><h3>best_score</h3><table id="board-best_score"></table></div>
<div><h3>max_area</h3><table id="board-max_area"></table></div></div>
<h2>Find a player</h2>
<input id="query" type="text" placeholder="name or player id"> <button id="find">Find</button>
<table id="players"></table>
<p id="replay"></p>
<h2>Events per name and day (last 14 days)</h2>
<table id="events"></table>
)html";

constexpr std::string_view kEnd = R"html(</body></html>
)html";

// 'sha256-...' of a text, as a content security policy names an inline block.
std::string Sha256Source(std::string_view text) {
  // Sized for the largest digest OpenSSL has; length then tells how many bytes were really
  // written, 32 for SHA-256.
  unsigned char digest[EVP_MAX_MD_SIZE];
  unsigned int length = 0;
  EVP_Digest(text.data(), text.size(), digest, &length, EVP_sha256(), nullptr);
  // Base64 turns each started group of 3 bytes into 4 characters, and EVP_EncodeBlock also writes
  // a closing NUL, hence the extra one. For 32 bytes that is 4 * 11 + 1 = 45.
  std::string encoded(4 * ((length + 2) / 3) + 1, '\0');
  const int written =
      EVP_EncodeBlock(reinterpret_cast<unsigned char*>(encoded.data()), digest, static_cast<int>(length));
  // The returned count leaves out the NUL, so this cuts 45 down to 44. Without it the NUL would
  // end up inside the header's value.
  encoded.resize(static_cast<std::size_t>(written));
  // The single quotes are part of the policy's syntax: a hash source without them is not
  // recognised as one.
  return "'sha256-" + encoded + "'";
}

}  // namespace

// The view points into a function-local static, so it stays valid after the return and callers
// need not copy it. The page is put together on the first call, and the language makes that safe
// when several threads arrive at once.
std::string_view AdminPageHtml() {
  // Nothing may be added between a tag and its constant, not even a line break: the hashes cover
  // the constants alone, including the newline each begins and ends with. The script comes after
  // the body because it looks up its buttons as soon as it runs, and they must exist by then.
  static const std::string page = std::string(kHead) + "<style>" + std::string(kStyle) + "</style>" +
                                  std::string(kBody) + "<script>" + std::string(kScript) + "</script>" +
                                  std::string(kEnd);
  return page;
}

// The policy is hashed and joined once, on the first call; the list around it is built anew for
// each caller, who owns it. An edit to kStyle or kScript needs no change here, since the hashes
// follow from the constants.
std::vector<std::pair<std::string, std::string>> AdminPageHeaders() {
  // The script asks only this server; the page may not be framed, sent elsewhere by a
  // form, given another base, or name itself in a request's Referer.
  static const std::string policy = "default-src 'none'; script-src " + Sha256Source(kScript) +
                                    "; style-src " + Sha256Source(kStyle) +
                                    "; connect-src 'self'; base-uri 'none'; form-action 'none'; "
                                    "frame-ancestors 'none'";
  // X-Frame-Options repeats frame-ancestors for browsers that do not know that directive. no-store
  // keeps the page out of caches, so a page from before an update is not shown with a newer
  // policy.
  return {{"Content-Security-Policy", policy},
          {"X-Frame-Options", "DENY"},
          {"X-Content-Type-Options", "nosniff"},
          {"Referrer-Policy", "no-referrer"},
          {"Cache-Control", "no-store"}};
}

}  // namespace server
