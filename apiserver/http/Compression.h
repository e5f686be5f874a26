#pragma once
// Compression of the answers. The client says what it decodes in Accept-Encoding; zstd is
// preferred (about twice as fast as gzip to pack and three times to unpack, and smaller), gzip
// serves every other client. The document inside is the same either way.
#include <QByteArray>

namespace orv::server {

enum class Coding { Identity, Gzip, Zstd };

// The coding for an Accept-Encoding header: zstd, else gzip, when listed without q=0.
Coding chooseCoding(const QByteArray& acceptEncoding);
// The Content-Encoding name ("" for Identity).
QByteArray codingName(Coding coding);
// The body in that coding; large bodies use the fastest level.
QByteArray compress(const QByteArray& data, Coding coding);

// gzip member (RFC 1952) of 'data'.
QByteArray gzipCompress(const QByteArray& data);
// zstd frame (RFC 8878) of 'data'.
QByteArray zstdCompress(const QByteArray& data);
// For tests and tools: the inflated body; empty on error.
QByteArray gzipDecompress(const QByteArray& data);
QByteArray zstdDecompress(const QByteArray& data);

} // namespace orv::server
