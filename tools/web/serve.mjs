// Serves a built site on 127.0.0.1 (gzip when the browser takes it) and prints its address.
// Usage: node serve.mjs DIR [PORT]   (PORT 0: any free port)
import fs from 'node:fs';
import http from 'node:http';
import path from 'node:path';
import zlib from 'node:zlib';

const types = { '.html': 'text/html; charset=utf-8', '.js': 'text/javascript', '.wasm': 'application/wasm',
                '.json': 'application/json', '.png': 'image/png', '.sim': 'text/plain' };

// Starts serving `dir`; resolves with the server once it listens (port 0: any free port).
export function startServer(dir, port = 0) {
    const root = path.resolve(dir);
    const server = http.createServer((req, res) => {
        const url = new URL(req.url, 'http://x');
        const file = path.join(root, decodeURIComponent(url.pathname === '/' ? '/index.html' : url.pathname));
        if (!file.startsWith(root + path.sep) || !fs.existsSync(file) || !fs.statSync(file).isFile()) {
            res.writeHead(404, { 'Content-Type': 'text/plain' });
            res.end('not found\n');
            return;
        }
        const headers = { 'Content-Type': types[path.extname(file)] || 'application/octet-stream', 'Cache-Control': 'no-cache',
                          // a page in a sandboxed frame (no origin of its own) may load the game too
                          'Access-Control-Allow-Origin': '*' };
        const body = fs.readFileSync(file);
        if (/\bgzip\b/.test(req.headers['accept-encoding'] || '')) {
            headers['Content-Encoding'] = 'gzip';
            res.writeHead(200, headers);
            res.end(zlib.gzipSync(body, { level: 6 }));
        } else {
            res.writeHead(200, headers);
            res.end(body);
        }
    });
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
