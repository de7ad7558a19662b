// Packs the game's files for the web page: quillor.pack (the files one after another) and
// quillor.pack.json (each file's name, place, size and CRC-32, so the page can tell a damaged
// pack and keep the files that are whole). Usage: node pack.mjs ASSETS_DIR OUT_DIR
import fs from 'node:fs';
import path from 'node:path';

const [assets, out] = process.argv.slice(2);
if (!assets || !out || process.argv.includes('--help')) {
    console.log('usage: node pack.mjs ASSETS_DIR OUT_DIR   (writes OUT_DIR/quillor.pack and quillor.pack.json)');
    process.exit(assets && out ? 0 : 2);
}
const table = new Uint32Array(256).map((_, n) => {
    let c = n;
    for (let k = 0; k < 8; k++) c = c & 1 ? 0xedb88320 ^ (c >>> 1) : c >>> 1;
    return c >>> 0;
});
export function crc32(bytes) {
    let c = 0xffffffff;
    for (let i = 0; i < bytes.length; i++) c = table[(c ^ bytes[i]) & 0xff] ^ (c >>> 8);
    return (c ^ 0xffffffff) >>> 0;
}
const names = fs.readdirSync(assets).filter((n) => fs.statSync(path.join(assets, n)).isFile()).sort();
const files = [];
const parts = [];
let offset = 0;
for (const name of names) {
    const bytes = fs.readFileSync(path.join(assets, name));
    files.push({name, offset, size: bytes.length, crc32: crc32(bytes)});
    parts.push(bytes);
    offset += bytes.length;
}
fs.mkdirSync(out, {recursive: true});
fs.writeFileSync(path.join(out, 'quillor.pack'), Buffer.concat(parts));
fs.writeFileSync(path.join(out, 'quillor.pack.json'), JSON.stringify({bytes: offset, files}) + '\n');
console.log(`pack: ${files.length} files, ${offset} bytes`);
