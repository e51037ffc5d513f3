// The admin key lives in this tab's session storage only: sent as a bearer header, never put in
// an address, never written back into the page.
const KEY = 'pockettrio.adminKey';

export function hasKey() {
  return sessionStorage.getItem(KEY) !== null;
}

export function forgetKey() {
  sessionStorage.removeItem(KEY);
}

export class ApiError extends Error {
  constructor(status, body) {
    const error = (body && body.error) || {};
    super(error.message || `the server answered ${status}`);
    this.status = status;
    this.code = error.code || '';
    this.field = error.field || '';
  }
}

async function call(method, path, body, key) {
  const headers = { Authorization: `Bearer ${key}` };
  if (body !== undefined) headers['Content-Type'] = 'application/json';
  let res;
  try {
    res = await fetch(path, {
      method, headers, body: body === undefined ? undefined : JSON.stringify(body),
      cache: 'no-store', credentials: 'omit', referrerPolicy: 'no-referrer',
    });
  } catch (e) {
    throw new ApiError(0, { error: { code: 'network', message: 'the server could not be reached' } });
  }
  const text = await res.text();
  let parsed = null;
  try { parsed = text ? JSON.parse(text) : null; } catch { parsed = null; }
  if (!res.ok) {
    const error = new ApiError(res.status, parsed);
    if (res.status === 401 && path.startsWith('/v1/admin/') && key === sessionStorage.getItem(KEY)) {
      forgetKey();
      window.dispatchEvent(new CustomEvent('console-signed-out', { detail: error.message }));
    }
    throw error;
  }
  return parsed;
}

// Checks a key against the server before keeping it.
export async function signIn(key) {
  await call('GET', '/v1/admin/status', undefined, key);
  sessionStorage.setItem(KEY, key);
}

export function api(method, path, body) {
  return call(method, path, body, sessionStorage.getItem(KEY) || '');
}

export const get = (path) => api('GET', path);
export const put = (path, body) => api('PUT', path, body);
export const post = (path, body) => api('POST', path, body);

export function query(params) {
  const q = new URLSearchParams();
  for (const [k, v] of Object.entries(params)) if (v !== undefined && v !== null && v !== '') q.set(k, v);
  const text = q.toString();
  return text ? `?${text}` : '';
}

export const GAMES = ['StackJump', 'Run', 'FutureTwist'];
