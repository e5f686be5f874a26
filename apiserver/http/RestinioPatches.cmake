# The HTTP library's accept loop stops for good after one failed accept (EMFILE, ENFILE: no file
# descriptor left), and it applies one body limit to every request. Three of its headers are copied
# into the build tree with small changes and found before the installed ones:
#   impl/acceptor.hpp        a failed accept is logged and retried after a short pause;
#   impl/connection.hpp      takes the changed parser callbacks below, and gives a declared body
#                            time by its length beyond the request's time limit;
#   impl/parser_callbacks.ipp a body larger than the small limit is refused, from its declared length
#                            or as it is read, unless the request carries a signed token.
# Each change is checked against the installed text: another version of the library stops the
# configuration here instead of building something unpatched.
find_path(ORV_RESTINIO_INCLUDE restinio/impl/acceptor.hpp REQUIRED)
set(ORV_RESTINIO_PATCHED ${CMAKE_CURRENT_BINARY_DIR}/restinio-patched)

# One replacement per call (the texts hold semicolons, so no lists): begin, patch..., end.
function(orv_patch_begin file)
  set(src ${ORV_RESTINIO_INCLUDE}/restinio/${file})
  file(READ ${src} text)
  file(WRITE ${ORV_RESTINIO_PATCHED}/restinio/${file}.work "${text}")
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${src})
endfunction()

function(orv_patch file old new)
  file(READ ${ORV_RESTINIO_PATCHED}/restinio/${file}.work text)
  string(FIND "${text}" "${old}" at)
  if(at EQUAL -1)
    message(FATAL_ERROR "restinio/${file}: the text to patch was not found; check apiserver/http/RestinioPatches.cmake against this version of the library")
  endif()
  string(REPLACE "${old}" "${new}" text "${text}")
  file(WRITE ${ORV_RESTINIO_PATCHED}/restinio/${file}.work "${text}")
endfunction()

function(orv_patch_end file)
  configure_file(${ORV_RESTINIO_PATCHED}/restinio/${file}.work ${ORV_RESTINIO_PATCHED}/restinio/${file} COPYONLY)
endfunction()

orv_patch_begin(impl/acceptor.hpp)
orv_patch(impl/acceptor.hpp
  "						if( !ec )
						{
							ctx->accept_current_connection( index, ec );
						}"
  "						if( !ec )
						{
							ctx->accept_current_connection( index, ec );
						}
						else if( ec != asio_ns::error::operation_aborted &&
							ctx->m_acceptor.is_open() )
						{
							// No descriptor left (or another passing failure): the pending
							// connection stays queued; try again after a pause.
							orv_restinio_accept_failed( ec );
							auto timer = std::make_shared< asio_ns::steady_timer >(
								ctx->get_executor() );
							timer->expires_after( orv_restinio_accept_pause() );
							timer->async_wait(
								[timer, index, ctx]( const auto & ) noexcept {
									if( ctx->m_acceptor.is_open() )
										ctx->accept_next( index );
								} );
						}")
orv_patch_end(impl/acceptor.hpp)

orv_patch_begin(impl/connection.hpp)
orv_patch(impl/connection.hpp
  "#include \"parser_callbacks.ipp\""
  "#include <restinio/impl/parser_callbacks.ipp>")
orv_patch(impl/connection.hpp
  "#include <restinio/impl/connection_base.hpp>"
  "#include <restinio/impl/connection_base.hpp>
#include \"http/RestinioHooks.h\"")
# The time limit of a request covers its head; a declared body gets time by its length on top
# (orv_restinio_body_time), once per request, so a large document on a slow line is not cut while
# a connection that trickles bytes is still closed.
orv_patch(impl/connection.hpp
  "			m_input.reset_parser();
"
  "			m_input.reset_parser();
			m_orv_body_time_given = false;
")
orv_patch(impl/connection.hpp
  "			if( m_input.m_parser_ctx.m_message_complete )
			{
				on_request_message_complete();
			}
			else
				consume_message();"
  "			if( m_input.m_parser_ctx.m_message_complete )
			{
				on_request_message_complete();
			}
			else
			{
				if( m_input.m_parser_ctx.m_leading_headers_completed &&
					!m_orv_body_time_given &&
					m_current_timeout_cb == &connection_t::handle_read_timeout )
				{
					m_orv_body_time_given = true;
					m_current_timeout_after += orv_restinio_body_time( parser.content_length );
				}
				consume_message();
			}")
orv_patch(impl/connection.hpp
  "		timout_cb_t m_current_timeout_cb{ nullptr };"
  "		timout_cb_t m_current_timeout_cb{ nullptr };
		bool m_orv_body_time_given{ false };")
orv_patch_end(impl/connection.hpp)

orv_patch_begin(impl/parser_callbacks.ipp)
orv_patch(impl/parser_callbacks.ipp
  "		if( parser->content_length > ctx->m_limits.max_body_size() )"
  "		if( parser->content_length > ctx->m_limits.max_body_size() ||
			( parser->content_length > orv_restinio_small_body_limit() &&
				!orv_restinio_large_body_allowed( ctx->m_header ) ) )")
orv_patch(impl/parser_callbacks.ipp
  "		if( total_length > ctx->m_limits.max_body_size() )"
  "		if( total_length > ctx->m_limits.max_body_size() ||
			( total_length > orv_restinio_small_body_limit() &&
				ctx->m_body.size() <= orv_restinio_small_body_limit() &&
				!orv_restinio_large_body_allowed( ctx->m_header ) ) )")
orv_patch_end(impl/parser_callbacks.ipp)
