#include "core/ServerApp.h"

#include <QCoreApplication>
#include <malloc.h>

int main(int argc, char** argv)
{
    // Answers of a few megabytes (a month of settled entries, every client) are built, compressed
    // and freed on every request. By default the allocator hands such blocks back to the system
    // after each one, and the next request takes them again page by page (a fault per 4 KB, about
    // a tenth of the time of a month's listing). Blocks under 32 MB stay with the worker threads;
    // free memory above 64 MB at the top of a thread's heap is still given back.
    mallopt(M_MMAP_THRESHOLD, 32 * 1024 * 1024);
    mallopt(M_TRIM_THRESHOLD, 64 * 1024 * 1024);
    QCoreApplication app(argc, argv);
    return orv::server::runServer(app.arguments());
}
