#pragma once
// The pages and files the program hands to the desktop (the help, a device's web page, the
// configuration file) open in the desktop's opener started with the environment the program
// received: Qt's own way would pass on what the program set for itself.

#include <QObject>
#include <QString>
#include <QUrl>

namespace ovd {

class TDesktopOpener : public QObject {
    Q_OBJECT
public:
    // program: the opener, given the URL as its one argument.
    explicit TDesktopOpener(QString program, QObject* parent = nullptr);

    // Takes the file, http and https URLs of QDesktopServices::openUrl when the desktop's opener
    // ("xdg-open") is on the search path; without it Qt's own way stays, and says when nothing
    // could be started. The opener lives as long as the application object.
    static void Install();

public slots:
    void Open(const QUrl& url);

private:
    QString FProgram;
};

}  // namespace ovd
