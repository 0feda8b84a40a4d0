#pragma once

#include <QByteArray>
#include <QFile>
#include <QString>
#include <QUrl>

#include <memory>

// What a course: address names under the course root, judged without the web engine. A page
// gets the files of the kinds pages are made of (pages, styles, scripts, pictures, fonts, sound
// and video) that lie under the root, links resolved and judged by what they lead to; anything
// else (the question bank, the settings, the programs, a folder, a named pipe, a path out of the
// root, a missing file) gets a short Russian notice of what it asked for. The root itself is the
// shell's own page (Kind::Blank), which CourseFiles makes.
class CourseFileMap
{
public:
    explicit CourseFileMap(const QString &courseRoot = QString());
    void setCourseRoot(const QString &courseRoot);

    struct Reply
    {
        enum class Kind { Blank, File, Notice };
        Kind kind = Kind::Notice;
        // Kind::File: the file, open for reading, and the type the engine is told.
        std::unique_ptr<QFile> file;
        QByteArray type;
        // Kind::Notice: what the page says instead.
        QString title;
        QString text;
    };

    Reply reply(const QUrl &url) const;

private:
    QString m_root; // canonical, without a trailing separator
};
