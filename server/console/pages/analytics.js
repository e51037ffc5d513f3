import { h, s, clear, table, utcDay } from '../dom.js';
import { get, query } from '../api.js';

const DAY = 24 * 3600 * 1000;
const SERIES = 8;  // colours in the stylesheet; more names share them in turn

// Stacked columns, one per UTC day, a segment per event name.
// Drawn at the width it is shown at, so its labels keep their size on a phone.
export function dayChart(days, names, width = 720) {
  const height = 260;
  const pad = { left: 48, right: 8, top: 12, bottom: 40 };
  const totals = days.map((d) => names.reduce((n, name) => n + (d.counts[name] || 0), 0));
  const max = Math.max(1, ...totals);
  const step = niceStep(max);
  const top = Math.ceil(max / step) * step;
  const plotW = width - pad.left - pad.right;
  const plotH = height - pad.top - pad.bottom;
  const slot = plotW / Math.max(1, days.length);
  const barW = Math.max(2, Math.min(48, slot * 0.7));
  const y = (v) => pad.top + plotH - (v / top) * plotH;
  const grid = [];
  for (let v = 0; v <= top; v += step) {
    grid.push(s('line', { class: 'grid-line', x1: pad.left, x2: width - pad.right, y1: y(v), y2: y(v) }),
      s('text', { class: 'axis', x: pad.left - 6, y: y(v) + 4, 'text-anchor': 'end' }, v.toLocaleString('en')));
  }
  const labelEvery = Math.ceil(days.length / 8);
  const bars = days.map((d, i) => {
    const x = pad.left + slot * i + (slot - barW) / 2;
    let base = 0;
    const segments = names.map((name, n) => {
      const v = d.counts[name] || 0;
      if (v === 0) return null;
      const rect = s('rect', { class: `series-${n % SERIES}`, x, width: barW, y: y(base + v), height: y(base) - y(base + v) },
        s('title', {}, `${utcDay(d.dayStartMs)} ${name}: ${v}`));
      base += v;
      return rect;
    });
    const label = i % labelEvery === 0
      ? s('text', { class: 'axis', x: x + barW / 2, y: height - pad.bottom + 16, 'text-anchor': 'middle' }, utcDay(d.dayStartMs).slice(5))
      : null;
    return s('g', {}, segments, label);
  });
  return s('svg', { class: 'chart', viewBox: `0 0 ${width} ${height}`, role: 'img',
    'aria-label': `Events per UTC day, ${days.length} days; the table below gives the numbers` },
  grid, bars,
  s('line', { class: 'axis-line', x1: pad.left, x2: width - pad.right, y1: y(0), y2: y(0) }));
}

function niceStep(max) {
  const rough = max / 4;
  const power = 10 ** Math.floor(Math.log10(rough));
  for (const m of [1, 2, 5, 10]) if (m * power >= rough) return Math.max(1, m * power);
  return Math.max(1, 10 * power);
}

export async function analyticsPage(root, [range = '30']) {
  const ranges = [['7', 'Last 7 days'], ['30', 'Last 30 days'], ['all', 'Everything']];
  const select = h('select', { id: 'range' }, ranges.map(([v, label]) => h('option', { value: v, selected: v === range }, label)));
  select.addEventListener('change', () => { location.hash = `analytics/${select.value}`; });
  const since = range === 'all' ? undefined : Math.floor(Date.now() / DAY) * DAY - (Number(range) - 1) * DAY;
  const reply = await get(`/v1/admin/analytics/counts${query({ by: 'day', sinceMs: since })}`);
  const names = Object.keys(reply.counts).sort((a, b) => reply.counts[b] - reply.counts[a] || a.localeCompare(b));
  const holder = h('section', { class: 'card', id: 'analytics' });
  root.append(h('div', { class: 'card row' }, h('label', { for: 'range' }, 'Days'), select), holder);
  if (names.length === 0) {
    holder.append(h('p', { class: 'empty' }, 'No events in this range.'));
    return;
  }
  clear(holder).append(
    h('h2', {}, 'Events per day'),
    h('div', { class: 'chart-box' }, dayChart(reply.days, names, Math.max(300, Math.min(1100, holder.clientWidth - 34)))),
    h('ul', { class: 'legend' }, names.map((name, n) => h('li', {}, s('svg', { class: 'swatch', viewBox: '0 0 10 10', 'aria-hidden': 'true' },
      s('rect', { class: `series-${n % SERIES}`, width: 10, height: 10 })), ` ${name} (${reply.counts[name]})`))),
    table('Counts per event and UTC day', ['Day', ...names],
      reply.days.map((d) => [utcDay(d.dayStartMs), ...names.map((name) => String(d.counts[name] || 0))])));
}
