#include "coursefilemap.h"
#include "fuzzcheck.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

struct Course
{
    QTemporaryDir folder;
    QString root;
    CourseFileMap map;
    // The lowest free descriptor before any address: a reply that leaves one open raises it.
    int freeDescriptor = -1;
};

void write(const QString &fileName, const QByteArray &bytes)
{
    QDir().mkpath(QFileInfo(fileName).path());
    QFile file(fileName);
    FuzzCheck::require(file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size(),
                       "the course is made", fileName);
}

int lowestFreeDescriptor()
{
    const int fd = ::open("/dev/null", O_RDONLY | O_CLOEXEC);
    ::close(fd);
    return fd;
}

// A small course made once: a page, a picture, a link out of the root, a named pipe and a link
// to it, the bank, and secrets beside the root. It goes with its temporary folder when the run
// ends.
Course &course()
{
    static Course course;
    if (course.freeDescriptor >= 0)
        return course;
    const QDir folder(course.folder.path());
    course.root = folder.filePath(QStringLiteral("course"));
    write(course.root + QStringLiteral("/teoria/1/1.html"), "<title>page</title>");
    write(course.root + QStringLiteral("/teoria/1/picture.png"), "\x89PNG");
    write(course.root + QStringLiteral("/test/Test.db"), "secret bank");
    write(folder.filePath(QStringLiteral("outside/secret.html")), "secret");
    write(folder.filePath(QStringLiteral("course2/secret.html")), "secret");
    FuzzCheck::require(
        QFile::link(folder.filePath(QStringLiteral("outside/secret.html")),
                    course.root + QStringLiteral("/teoria/1/out.html")) &&
            QFile::link(QStringLiteral("../../test/Test.db"),
                        course.root + QStringLiteral("/teoria/1/bank.html")) &&
            mkfifo(QFile::encodeName(course.root + QStringLiteral("/teoria/pipe.html")), 0600) ==
                0 &&
            QFile::link(QStringLiteral("../pipe.html"),
                        course.root + QStringLiteral("/teoria/1/pipe.css")),
        "the course's links and pipe are made");
    course.map.setCourseRoot(course.root);
    course.freeDescriptor = lowestFreeDescriptor();
    return course;
}

} // namespace

// An address a page of the course asks for, after the course's scheme and host: what is served
// is an ordinary page file under the root, never a secret, and nothing is left open.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    using FuzzCheck::require;
    Course &c = course();
    const QString address =
        QStringLiteral("course://course") + QString::fromUtf8(FuzzCheck::bytesOf(data, size));
    {
        const CourseFileMap::Reply reply = c.map.reply(QUrl(address));
        switch (reply.kind) {
        case CourseFileMap::Reply::Kind::Blank:
            break;
        case CourseFileMap::Reply::Kind::Notice:
            require(!reply.title.isEmpty() && !reply.text.isEmpty(), "a notice says why", address);
            break;
        case CourseFileMap::Reply::Kind::File: {
            require(reply.file && reply.file->isOpen() && !reply.type.isEmpty(),
                    "a file served is open and typed", address);
            struct stat opened = {};
            require(::fstat(reply.file->handle(), &opened) == 0 && S_ISREG(opened.st_mode),
                    "only an ordinary file is served", address);
            const QByteArray bytes = reply.file->readAll();
            require(!bytes.contains("secret"), "nothing out of the pages is served", address);
            break;
        }
        }
    }
    require(lowestFreeDescriptor() == c.freeDescriptor, "every file opened is closed", address);
    return 0;
}
