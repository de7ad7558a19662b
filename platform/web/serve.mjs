// Serves a built site on 127.0.0.1 and prints its address, as an ordinary web host does: gzip
// when the browser takes it, and validators (ETag, Last-Modified), so that a file the browser
// has already is answered "304 not modified" without its body.
// Usage: node serve.mjs DIR [PORT]   (PORT 0: any free port)
import crypto from 'node:crypto';
import fs from 'node:fs';
import http from 'node:http';
import path from 'node:path';
import zlib from 'node:zlib';

const types = { '.html': 'text/html; charset=utf-8', '.js': 'text/javascript', '.wasm': 'application/wasm',
                '.json': 'application/json', '.png': 'image/png', '.sim': 'text/plain', '.txt': 'text/plain; charset=utf-8',
                '.webmanifest': 'application/manifest+json', '.pack': 'application/octet-stream' };
// Already compressed: gzip would only cost time.
const stored = new Set(['.png', '.mp3']);

// Starts serving `dir`; resolves with the server once it listens (port 0: any free port).
// server.sent counts the body bytes sent and server.requests the requests answered.
export function startServer(dir, port = 0) {
    const root = path.resolve(dir);
    const zipped = new Map();  // content hash -> its gzip, made once
    const server = http.createServer((req, res) => {
        server.requests++;
        const end = res.end.bind(res);
        res.end = (body) => {
            if (body) server.sent += body.length;
            return end(body);
        };
        const url = new URL(req.url, 'http://x');
        const file = path.join(root, decodeURIComponent(url.pathname === '/' ? '/index.html' : url.pathname));
        if (!file.startsWith(root + path.sep) || !fs.existsSync(file) || !fs.statSync(file).isFile()) {
            res.writeHead(404, { 'Content-Type': 'text/plain' });
            res.end('not found\n');
            return;
        }
        const body = fs.readFileSync(file);
        const stat = fs.statSync(file);
        const gzip = /\bgzip\b/.test(req.headers['accept-encoding'] || '') && !stored.has(path.extname(file));
        const hash = crypto.createHash('sha1').update(body).digest('base64url').slice(0, 22);
        const tag = `"${hash}${gzip ? '-gz' : ''}"`;
        const headers = { 'Content-Type': types[path.extname(file)] || 'application/octet-stream', 'Cache-Control': 'no-cache',
                          ETag: tag, 'Last-Modified': stat.mtime.toUTCString(), Vary: 'Accept-Encoding',
                          // a page in a sandboxed frame (no origin of its own) may load the game too
                          'Access-Control-Allow-Origin': '*' };
        const sent = req.headers['if-none-match'];
        if (sent && sent.split(/\s*,\s*/).some((t) => t.replace(/^W\//, '') === tag)) {
            res.writeHead(304, headers);
            res.end();
            return;
        }
        if (gzip) {
            headers['Content-Encoding'] = 'gzip';
            if (!zipped.has(hash)) zipped.set(hash, zlib.gzipSync(body, { level: 6 }));
            res.writeHead(200, headers);
            res.end(zipped.get(hash));
        } else {
            res.writeHead(200, headers);
            res.end(body);
        }
    });
    server.sent = 0;
    server.requests = 0;
    return new Promise((resolve, reject) => {
        server.once('error', reject);
        server.listen(port, '127.0.0.1', () => resolve(server));
    });
}

if (process.argv[1] && path.resolve(process.argv[1]) === new URL(import.meta.url).pathname) {
    const [dir, portText = '8080'] = process.argv.slice(2);
    if (!dir || process.argv.includes('--help')) {
        console.log('usage: node serve.mjs DIR [PORT]   serves DIR on http://127.0.0.1:PORT/');
        process.exit(dir ? 0 : 2);
    }
    const server = await startServer(dir, Number(portText));
    console.log(`serving ${path.resolve(dir)} at http://127.0.0.1:${server.address().port}/ (Ctrl-C stops)`);
}
