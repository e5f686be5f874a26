#pragma once
// What the patched headers of the HTTP library call back (see RestinioPatches.cmake); defined in
// HttpServer.cpp. Global names, since the library's own namespaces include them.
#include <chrono>
#include <cstdint>
#include <system_error>

namespace restinio {
struct http_request_header_t;
}

// An accept failed (no file descriptor left...): logged, and accepting resumes after a pause.
void orv_restinio_accept_failed(const std::error_code& ec) noexcept;
std::chrono::milliseconds orv_restinio_accept_pause() noexcept;
// Bodies up to this size are read from anyone; larger ones only with a token whose signature
// and expiry are valid (the whole limit then applies).
std::uint64_t orv_restinio_small_body_limit() noexcept;
bool orv_restinio_large_body_allowed(const restinio::http_request_header_t& header) noexcept;
// Time allowed to read a body of this declared length, beyond the request's time limit.
std::chrono::steady_clock::duration orv_restinio_body_time(std::uint64_t declaredLength) noexcept;
