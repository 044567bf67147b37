// The web servers that schools put the page on, as Debian ships them: nginx
// and Apache, each started here on a free loopback port with a config of
// its own in a folder of its own, serving a folder at the root or under a
// sub-path, optionally with one more response header (a site's policy).
// Each keeps an access log of its own, from which a suite counts what the
// browser asked for; each is stopped by the suite with its whole process
// group, and nothing of it is left running.

import {spawn} from 'node:child_process';
import {chmodSync, existsSync, mkdirSync, mkdtempSync, readFileSync, readdirSync,
  rmSync, statSync, symlinkSync, writeFileSync} from 'node:fs';
import {request} from 'node:http';
import {createServer} from 'node:net';
import {tmpdir} from 'node:os';
import {dirname, join, sep} from 'node:path';

const asRoot = process.getuid?.() === 0;

const programs = {nginx: '/usr/sbin/nginx', apache: '/usr/sbin/apache2'};
const modules = '/usr/lib/apache2/modules';

// Why `kind` cannot be started here, or null when it can.
export function serverMissing(kind) {
  if (!existsSync(programs[kind])) return `${programs[kind]} is not installed`;
  const types = kind === 'nginx' ? '/etc/nginx/mime.types' : '/etc/mime.types';
  if (!existsSync(types)) return `${types} is not installed`;
  if (kind === 'apache' && !existsSync(join(modules, 'mod_mpm_event.so'))) {
    return `${modules} has no mod_mpm_event.so`;
  }
  return null;
}

// Makes `path` and all below it (through symlinks) readable by the user the
// server's workers run as: Apache never serves as root, and a folder from
// mkdtemp is its owner's alone.
export function makeReadable(path) {
  const stat = statSync(path);
  if (stat.isDirectory()) {
    chmodSync(path, stat.mode | 0o755);
    for (const name of readdirSync(path)) makeReadable(join(path, name));
  } else {
    chmodSync(path, stat.mode | 0o644);
  }
}

// Each line of the access logs: the method, the path and query asked for,
// and the status answered.
const nginxLogFormat = '$request_method $request_uri $status';
const apacheLogFormat = '%m %U%q %>s';

// Debian's Apache compresses these types (mods-available/deflate.conf);
// Debian's nginx, with `gzip on` and no gzip_types, compresses HTML alone.
const apacheDeflateTypes = 'text/html text/plain text/xml text/css text/javascript ' +
    'application/x-javascript application/javascript application/ecmascript ' +
    'application/rss+xml application/wasm application/xml';

const quoted = (value) => `"${value.replace(/["\\]/g, '\\$&')}"`;

function nginxConfig({dir, port, root, header, lines}) {
  return `${asRoot ? 'user root;\n' : ''}worker_processes 1;
pid ${dir}/server.pid;
error_log ${dir}/error.log;
events { worker_connections 256; }
http {
    include /etc/nginx/mime.types;
    default_type application/octet-stream;
    sendfile on;
    tcp_nopush on;
    gzip on;
    log_format suite '${nginxLogFormat}';
    access_log ${dir}/access.log suite;
    client_body_temp_path ${dir}/client-body;
    proxy_temp_path ${dir}/proxy;
    fastcgi_temp_path ${dir}/fastcgi;
    uwsgi_temp_path ${dir}/uwsgi;
    scgi_temp_path ${dir}/scgi;
    server {
        listen 127.0.0.1:${port};
        server_name localhost;
        root ${root};
        index index.html;
${header ? `        add_header ${header.name} ${quoted(header.value)} always;\n` : ''}${lines}
    }
}
`;
}

function apacheConfig({dir, port, root, header, lines}) {
  const load = ['mpm_event', 'authz_core', 'dir', 'mime', 'headers', 'filter', 'deflate']
      .map((name) => `LoadModule ${name}_module ${modules}/mod_${name}.so`).join('\n');
  return `ServerRoot ${dir}
DefaultRuntimeDir ${dir}
PidFile ${dir}/server.pid
Listen 127.0.0.1:${port}
ServerName 127.0.0.1
${load}
${asRoot ? 'User www-data\nGroup www-data\n' : ''}ErrorLog ${dir}/error.log
LogLevel warn
LogFormat "${apacheLogFormat}" suite
CustomLog ${dir}/access.log suite
TypesConfig /etc/mime.types
AddOutputFilterByType DEFLATE ${apacheDeflateTypes}
DirectoryIndex index.html
DocumentRoot ${quoted(root)}
<Directory />
    Options FollowSymLinks
    AllowOverride None
    Require all denied
</Directory>
<Directory ${quoted(tmpdir())}>
    Require all granted
</Directory>
${header ? `Header always set ${header.name} ${quoted(header.value)}\n` : ''}${lines}
`;
}

// A port that nothing listens on now. Another process may take it before
// the server binds it: the server then ends, and start() tries another.
function freePort() {
  return new Promise((resolve, reject) => {
    const probe = createServer();
    probe.once('error', reject);
    probe.listen(0, '127.0.0.1', () => {
      const {port} = probe.address();
      probe.close(() => resolve(port));
    });
  });
}

// The processes whose process group is `group`.
function inGroup(group) {
  const found = [];
  for (const name of readdirSync('/proc')) {
    if (!/^\d+$/.test(name)) continue;
    try {
      // The fields after the command's name, which may hold spaces.
      const stat = readFileSync(`/proc/${name}/stat`, 'utf8');
      const fields = stat.slice(stat.lastIndexOf(')') + 2).split(' ');
      if (Number(fields[2]) === group) found.push(Number(name));
    } catch {
      // ended meanwhile
    }
  }
  return found;
}

// Every group started here and not yet seen to end: killed if the suite
// itself ends first, or is ended.
const running = new Set();
function endAll() {
  for (const group of running) {
    try {
      process.kill(-group, 'SIGKILL');
    } catch {
      // gone already
    }
  }
}
process.on('exit', endAll);
for (const signal of ['SIGTERM', 'SIGINT']) {
  process.once(signal, () => {
    endAll();
    process.kill(process.pid, signal);
  });
}

// Polls `check` every 20 ms until it gives a value other than undefined,
// failing with `what` it waited for after `ms`.
async function until(what, check, ms) {
  const end = Date.now() + ms;
  for (;;) {
    const value = await check();
    if (value !== undefined) return value;
    if (Date.now() > end) throw new Error(`${what}: not within ${ms} ms`);
    await new Promise((resolve) => setTimeout(resolve, 20));
  }
}

// The status of GET `path` at `port`, or null when nothing answers.
function statusOf(port, path) {
  return new Promise((resolve) => {
    const asked = request({host: '127.0.0.1', port, path, agent: false}, (response) => {
      response.resume();
      response.on('end', () => resolve(response.statusCode));
    });
    asked.on('error', () => resolve(null));
    asked.setTimeout(2000, () => asked.destroy());
    asked.end();
  });
}

const startMs = 15000;
const stopMs = 10000;

// `kind` ('nginx' or 'apache') serving `folder` (which may be a symlink) at
// `path`: '/' or a sub-path such as '/memory-types/', which is a symlink to
// the folder in a document root of the server's own. `header` ({name,
// value}) is added to every answer, and `lines` (directives of the server's
// own language) to its site's config. Resolves once the server answers on
// its port and its own log shows that it was the one that answered.
export async function startServer(kind, {folder, path = '/', header = null, lines = ''}) {
  const dir = mkdtempSync(join(tmpdir(), `memory-types-${kind}-`));
  let root = folder;
  if (path !== '/') {
    root = join(dir, 'www');
    mkdirSync(root);
    symlinkSync(folder, join(root, path.replace(/^\/|\/$/g, '')));
  }
  makeReadable(dir);
  makeReadable(folder);
  // The folders above it, up to the system's temporary folder, only to pass.
  for (let above = dirname(folder); above.startsWith(tmpdir() + sep); above = dirname(above)) {
    chmodSync(above, statSync(above).mode | 0o711);
  }
  const log = join(dir, 'access.log');
  let probes = 0;
  let child = null;
  let port = null;

  // One request more, to a path of its own, and its line in the log: what
  // the server answered before it is all in the log by then (one nginx
  // worker writes its lines in the order it finishes; Apache writes each
  // line as it finishes an answer, which the browser has had in full).
  async function caughtUp() {
    const probe = `/.probe-${++probes}`;
    const status = await statusOf(port, probe);
    if (status === null) return false;
    return readFileSync(log, 'utf8').split('\n').some((line) => line.split(' ')[1] === probe);
  }

  async function launch() {
    const config = join(dir, `${kind}.conf`);
    writeFileSync(config, (kind === 'nginx' ? nginxConfig : apacheConfig)(
        {dir, port, root, header, lines}));
    writeFileSync(log, '');
    makeReadable(dir);
    const args = kind === 'nginx' ?
      ['-p', `${dir}/`, '-c', config, '-e', join(dir, 'error.log'), '-g', 'daemon off;'] :
      ['-f', config, '-DFOREGROUND'];
    // A process group of its own, which stop() ends whole.
    const started = spawn(programs[kind], args, {detached: true,
      stdio: ['ignore', 'ignore', 'pipe']});
    running.add(started.pid);
    let errors = '';
    started.stderr.on('data', (data) => { errors += data; });
    const ended = new Promise((resolve) => started.once('exit', (code, signal) =>
      resolve(`${kind} ended (${code ?? signal})`)));
    let over = false;
    ended.then(() => { over = true; });
    let answered;
    try {
      answered = await until(`${kind} answering at 127.0.0.1:${port}`, async () => {
        if (over) return false;
        return await caughtUp() ? true : undefined;
      }, startMs);
    } catch (error) {
      process.kill(-started.pid, 'SIGKILL');
      await ended;
      running.delete(started.pid);
      throw error;
    }
    if (answered) {
      child = {process: started, ended};
      return null;
    }
    const why = await ended;
    running.delete(started.pid);
    let logged = '';
    try {
      logged = readFileSync(join(dir, 'error.log'), 'utf8');
    } catch {
      // none written
    }
    return `${why}: ${errors}${logged}`.trim();
  }

  const server = {
    kind,
    dir,
    get url() {
      return `http://127.0.0.1:${port}${path}`;
    },

    // Starts the server, on the port it had before if it had one (the
    // same origin for the browser); else on a free one, another if that
    // is taken meanwhile.
    async start() {
      if (child) throw new Error(`${kind} runs already`);
      const again = port !== null;
      for (let attempt = 1; ; ++attempt) {
        if (!again) port = await freePort();
        const failed = await launch();
        if (!failed) return server;
        if (again || !/in use/i.test(failed) || attempt === 3) {
          throw new Error(`${kind} did not start on 127.0.0.1:${port}: ${failed}`);
        }
      }
    },

    // Ends the server's process group and resolves once no process of it
    // is left; fails, after ending them by force, if some are.
    async stop() {
      if (!child) return;
      const {process: leader, ended} = child;
      child = null;
      const group = leader.pid;
      const signal = (name) => {
        try {
          process.kill(-group, name);
        } catch {
          // all gone
        }
      };
      signal('SIGTERM');
      let left = [];
      try {
        await until(`${kind}'s processes ended`, async () => {
          left = inGroup(group);
          return left.length === 0 ? true : undefined;
        }, stopMs);
        await ended;
      } catch (error) {
        signal('SIGKILL');
        throw new Error(`${error.message}: ${left.join(' ')} left, killed`);
      } finally {
        if (inGroup(group).length === 0) running.delete(group);
      }
    },

    // Every request in the access log up to now, as {method, path, query,
    // status}, the suite's own probes left out.
    async requests() {
      if (child) {
        await until(`${kind}'s log caught up`, async () => await caughtUp() ? true : undefined,
            startMs);
      }
      return readFileSync(log, 'utf8').split('\n').filter(Boolean).map((line) => {
        const [method, asked, status] = line.split(' ');
        const at = asked.indexOf('?');
        return {method, path: at < 0 ? asked : asked.slice(0, at),
          query: at < 0 ? '' : asked.slice(at + 1), status: Number(status)};
      }).filter((entry) => !entry.path.startsWith('/.probe-'));
    },

    // Stops the server and removes its folder.
    async close() {
      try {
        await server.stop();
      } finally {
        rmSync(dir, {recursive: true, force: true});
      }
    },
  };
  try {
    return await server.start();
  } catch (error) {
    rmSync(dir, {recursive: true, force: true});
    throw error;
  }
}
