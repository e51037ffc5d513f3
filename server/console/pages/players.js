import { h, clear, notice, table, utc, confirmStep } from '../dom.js';
import { get, put, query, GAMES } from '../api.js';

export async function playersPage(root, [prefix = '']) {
  const input = h('input', { id: 'player-name', type: 'search', required: true, maxlength: '128', value: prefix,
    autocomplete: 'off', 'aria-describedby': 'player-help' });
  const results = h('div', { id: 'player-results', 'aria-live': 'polite' });
  let next = null;
  const more = h('button', { type: 'button', class: 'quiet', hidden: true, onclick: () => load(false) }, 'More players');

  async function load(fresh) {
    if (fresh) { clear(results); next = null; }
    try {
      const page = await get(`/v1/admin/players${query({ name: input.value, after: next, limit: 20 })}`);
      if (fresh && page.players.length === 0) {
        results.append(h('p', { class: 'empty' }, `No player's name starts with “${input.value}”. `,
          'The search matches the start of the name exactly, capitals included: try it as the name is written.'));
      }
      let list = results.querySelector('ul');
      if (!list && page.players.length > 0) results.append(list = h('ul', { class: 'results' }));
      for (const p of page.players) {
        list.append(h('li', {},
          h('a', { href: `#player/${encodeURIComponent(p.userId)}` }, p.displayName),
          h('span', { class: 'meta' }, ` ${p.providerId} · since ${utc(p.createdMs)} · ${p.userId}`)));
      }
      next = page.next;
      more.hidden = !next;
    } catch (e) {
      results.append(notice('error', e.message));
    }
  }

  root.append(h('form', { class: 'card', role: 'search', onsubmit: (event) => { event.preventDefault(); load(true); } },
    h('label', { for: 'player-name' }, 'Display name starts with'),
    h('div', { class: 'row' }, input, h('button', { type: 'submit' }, 'Find')),
    h('p', { id: 'player-help', class: 'help' }, 'Matches the start of the name exactly, capitals included; % and _ are plain characters.')),
  h('section', { class: 'card' }, h('h2', {}, 'Players'), results, more));
  if (prefix) await load(true);
}

function coinsForm(userId, coins, onSaved) {
  // No record: the field starts empty, not at a 0 that one Enter would write.
  const input = h('input', { id: 'coins', name: 'CurrencyCount', type: 'text', inputmode: 'numeric', required: true,
    value: coins ? String(coins.CurrencyCount) : '', 'aria-describedby': 'coins-error coins-help' });
  const error = h('p', { id: 'coins-error', class: 'field-error', 'aria-live': 'polite' });
  const out = h('div', { class: 'form-message' });
  const confirmBox = h('div', { class: 'confirm', id: 'coins-confirm', hidden: true });
  const setButton = h('button', { type: 'submit' }, 'Set coins');
  let current = coins ? coins.CurrencyCount : null;
  const refuse = (text) => {
    input.setAttribute('aria-invalid', 'true');
    error.append(text);
    input.focus();
  };
  const write = async (value) => {
    try {
      const reply = await put(`/v1/admin/players/${encodeURIComponent(userId)}/coins`, { CurrencyCount: value });
      current = reply.coins.CurrencyCount;
      out.append(notice('ok', `Coins set to ${current} (record version ${reply.coins.Version}). The game takes it at its next start.`));
      onSaved(reply.coins);
    } catch (e) {
      if (e.field === 'CurrencyCount' || e.code === 'bad_request' || e.code === 'bad_value') refuse(e.message);
      else out.append(notice('error', e.message));
    }
  };
  return h('form', { class: 'card', id: 'coins-form', onsubmit: (event) => {
    event.preventDefault();
    clear(error); clear(out);
    input.removeAttribute('aria-invalid');
    // A number when it reads as one; otherwise as typed, for the server to name what is wrong.
    const text = input.value.trim();
    const value = /^-?\d+$/.test(text) ? Number(text) : text;
    confirmStep(confirmBox, `Set this player's coins from ${current === null ? 'no record' : current} to ${text}?`,
      'Yes, set them', () => write(value), input);
  } },
  h('h2', {}, 'Correct the coins'),
  h('label', { for: 'coins' }, 'Coins'),
  h('div', { class: 'row' }, input, setButton),
  error,
  h('p', { id: 'coins-help', class: 'help' }, 'Written through the same check as the game’s own write, and kept in the audit log.'),
  confirmBox, out);
}

export async function playerPage(root, [userId = '']) {
  let p;
  try {
    p = await get(`/v1/admin/players/${encodeURIComponent(userId)}`);
  } catch (e) {
    if (e.status !== 404) throw e;
    // A board entry written by the operator or a seed has no account behind it.
    root.append(h('section', { class: 'card' },
      h('p', {}, 'This player has no account on this server.'),
      h('p', { class: 'meta' }, 'Id ', h('code', {}, userId)),
      h('p', {}, h('a', { href: '#boards', id: 'player-back',
        onclick: (event) => { if (history.length > 1) { event.preventDefault(); history.back(); } } }, '← Back'),
      ' · ', h('a', { href: '#players' }, 'Find a player'))));
    return;
  }
  const coinsLine = h('strong', { id: 'player-coins' }, p.coins ? String(p.coins.CurrencyCount) : 'no record');
  root.append(
    h('p', {}, h('a', { href: '#players' }, '← Players')),
    h('section', { class: 'card' },
      h('h2', {}, p.displayName || '(no name)'),
      h('dl', { class: 'facts' },
        h('dt', {}, 'User id'), h('dd', {}, p.userId),
        h('dt', {}, 'Signed in with'), h('dd', {}, p.providerId),
        h('dt', {}, 'Created'), h('dd', {}, utc(p.createdMs)),
        p.email ? [h('dt', {}, 'Email'), h('dd', {}, p.email)] : null,
        h('dt', {}, 'Coins'), h('dd', {}, coinsLine))),
    coinsForm(p.userId, p.coins, (coins) => { clear(coinsLine).append(String(coins.CurrencyCount)); }),
    h('section', { class: 'card' },
      h('h2', {}, 'Weekly scores'),
      table(null, ['Game', 'Score', 'Reached'], GAMES.map((g) => {
        const e = p.scores && p.scores[g];
        return [g, e ? String(e.ScoreCount) : '—', e ? utc(e.TimeStamp) : '—'];
      }))),
    h('section', { class: 'card' },
      h('h2', {}, 'Games-service account'),
      p.games
        ? [h('p', {}, `${p.games.name} (${p.games.playerId}), since ${utc(p.games.createdMs)}`),
          table(null, ['Board', 'Best', 'Reported'], p.games.scores.map((x) => [x.leaderboardId, String(x.score), utc(x.updatedMs)]), 'No scores.')]
        : h('p', { class: 'empty' }, 'None.')),
    h('section', { class: 'card' },
      h('h2', {}, 'Push devices'),
      table(null, ['Device', 'Registered', 'Acknowledged'],
        p.devices.map((d) => [h('a', { href: `#push/${encodeURIComponent(d.token)}` }, d.token), utc(d.createdMs), String(d.acknowledged)]),
        'No device registered while signed in.')));
}
