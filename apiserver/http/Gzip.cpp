/*
 * Compresses and inflates whole bodies as single gzip members with zlib, in one pass each.
 * Compression uses level 1 above 256 KB and level 6 otherwise, and throws on failure;
 * decompression gives an empty array on any error.
 */
#include "http/Gzip.h"

#include "Error.h"

#include <zlib.h>

namespace orv::server {

QByteArray gzipCompress(const QByteArray& data)
{
    z_stream zs{};
    const int level = data.size() > 256 * 1024 ? 1 : 6;
    // A window of 15 plus 16 makes zlib write a gzip header and trailer instead of a zlib one.
    if (deflateInit2(&zs, level, Z_DEFLATED, 15 + 16, 8, Z_DEFAULT_STRATEGY) != Z_OK)
        throw Error("Falha ao compactar a resposta.");
    QByteArray out;
    // The output is sized from deflateBound plus 32 bytes and handed to one deflate call with
    // Z_FINISH; any result but Z_STREAM_END throws.
    out.resize(qsizetype(deflateBound(&zs, uLong(data.size()))) + 32);
    zs.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.constData()));
    zs.avail_in = uInt(data.size());
    zs.next_out = reinterpret_cast<Bytef*>(out.data());
    zs.avail_out = uInt(out.size());
    const int rc = deflate(&zs, Z_FINISH);
    // total_out is read before deflateEnd releases the stream.
    const auto written = qsizetype(zs.total_out);
    deflateEnd(&zs);
    if (rc != Z_STREAM_END) throw Error("Falha ao compactar a resposta.");
    out.resize(written);
    return out;
}

QByteArray gzipDecompress(const QByteArray& data)
{
    z_stream zs{};
    if (inflateInit2(&zs, 15 + 16) != Z_OK) return {};
    QByteArray out;
    zs.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.constData()));
    zs.avail_in = uInt(data.size());
    char buf[64 * 1024];
    int rc = Z_OK;
    // Inflates 64 KB at a time. The loop stops at the end of the first member or on any error, and
    // only a finished stream returns data.
    while (rc == Z_OK) {
        zs.next_out = reinterpret_cast<Bytef*>(buf);
        zs.avail_out = sizeof buf;
        rc = inflate(&zs, Z_NO_FLUSH);
        if (rc != Z_OK && rc != Z_STREAM_END) break;
        out.append(buf, qsizetype(sizeof buf - zs.avail_out));
    }
    inflateEnd(&zs);
    return rc == Z_STREAM_END ? out : QByteArray();
}

} // namespace orv::server
