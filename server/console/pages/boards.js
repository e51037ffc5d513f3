import { h, notice, table, utc } from '../dom.js';
import { get, GAMES } from '../api.js';

function tabs(current) {
  return h('ul', { class: 'tabs' },
    [...GAMES, 'alltime'].map((g) => h('li', {},
      h('a', { href: `#boards/${g}`, 'aria-current': g === current ? 'page' : null },
        g === 'alltime' ? 'All time' : g))));
}

function playerLink(userId, name) {
  return h('a', { href: `#player/${encodeURIComponent(userId)}` }, name || userId);
}

function weeklyTable(caption, board) {
  return table(caption, ['Rank', 'Player', 'Score', 'Reached'],
    board.entries.map((e) => [String(e.rank), playerLink(e.userId, e.name), e.score.toLocaleString('en'), utc(e.timeStamp)]),
    'No entries.');
}

export async function boardsPage(root, [game = 'StackJump', part, startMs]) {
  root.append(tabs(game));
  if (game === 'alltime') {
    const board = await get('/v1/admin/boards/alltime?limit=100');
    root.append(h('section', { class: 'card' },
      h('h2', {}, 'All-time board'),
      table(`${board.leaderboardId}, best first`, ['Rank', 'Player', 'Score'],
        board.entries.map((e) => [String(e.rank), e.displayName || e.playerId, e.score.toLocaleString('en')]),
        'No scores yet.')));
    return;
  }
  if (!GAMES.includes(game)) {
    root.append(notice('error', `No game called ${game}.`));
    return;
  }
  if (part === 'archive' && startMs) {
    const board = await get(`/v1/admin/boards/${game}/archive/${encodeURIComponent(startMs)}?limit=1000`);
    root.append(h('section', { class: 'card' },
      h('p', {}, h('a', { href: `#boards/${game}` }, `← ${game} this week`)),
      h('h2', {}, `${game}: the period from ${utc(Number(startMs))}`),
      weeklyTable(`${board.entries.length} archived entries`, board)));
    return;
  }
  const [board, archive] = await Promise.all([
    get(`/v1/admin/boards/${game}?limit=100`), get(`/v1/admin/boards/${game}/archive`)]);
  root.append(
    h('section', { class: 'card', id: 'weekly-board' },
      h('h2', {}, `${game} this week`),
      h('p', { class: 'help' }, `The period started ${utc(board.periodStartMs)}.`),
      weeklyTable('Weekly board, best first', board)),
    h('section', { class: 'card', id: 'archive' },
      h('h2', {}, 'Past periods'),
      table(null, ['Period start', 'Entries'],
        archive.periods.map((p) => [h('a', { href: `#boards/${game}/archive/${p.startMs}` }, utc(p.startMs)), String(p.entries)]),
        'No archived periods.')));
}
