#pragma once
#include <QByteArray>

namespace orv::server {

// gzip member (RFC 1952) of 'data'; large bodies use a faster level.
QByteArray gzipCompress(const QByteArray& data);
// For tests and tools: inflates a gzip member; empty on error.
QByteArray gzipDecompress(const QByteArray& data);

} // namespace orv::server
