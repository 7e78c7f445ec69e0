/*
 * Reads this process's resident memory from the second field of /proc/self/statm, converting pages
 * to MiB. It counts open descriptors by listing /proc/self/fd, less the one the listing holds.
 */
#include "process_sample.h"

#include <QDir>
#include <QFile>
#include <unistd.h>

ProcessSample ProcessSample::now()
{
    ProcessSample sample;
    QFile statm(QStringLiteral("/proc/self/statm"));
    if (statm.open(QIODevice::ReadOnly)) {
        const QList<QByteArray> fields = statm.readAll().split(' ');
        // A missing or unreadable field reads as zero, and so does the memory figure.
        const double pages = fields.value(1).toDouble();
        sample.residentMiB = pages * double(sysconf(_SC_PAGESIZE)) / (1024.0 * 1024.0);
    }
    // The listing holds one descriptor of its own while it reads.
    sample.descriptors = int(QDir(QStringLiteral("/proc/self/fd"))
                                 .entryList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot)
                                 .size()) -
                         1;
    return sample;
}
