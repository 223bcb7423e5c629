// Runs a fuzz target over files instead of libFuzzer: every file of each folder argument (in
// name order) and every file argument, once. "--seeds FOLDER" writes the target's seed corpus.
// Used by the test suite to run the committed corpus, so an input that once failed stays fixed.
#include "FuzzSupport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cstdio>

int main(int argc, char** argv) {
    if (argc == 3 && QByteArray(argv[1]) == "--seeds") {
        AuravoxFuzzSeeds(QString::fromLocal8Bit(argv[2]));
        return 0;
    }
    QStringList files;
    for (int i = 1; i < argc; ++i) {
        const QFileInfo info(QString::fromLocal8Bit(argv[i]));
        if (info.isDir()) {
            const QDir dir(info.absoluteFilePath());
            for (const QString& name : dir.entryList(QDir::Files | QDir::Hidden, QDir::Name))
                files.append(dir.filePath(name));
        } else {
            files.append(info.absoluteFilePath());
        }
    }
    if (files.isEmpty()) {
        std::fprintf(stderr, "No inputs: give the corpus folder or files.\n");
        return 2;
    }
    for (const QString& path : files) {
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly)) {
            std::fprintf(stderr, "Cannot read %s\n", qPrintable(path));
            return 2;
        }
        const QByteArray bytes = file.readAll();
        std::fprintf(stderr, "%s\n", qPrintable(QFileInfo(path).fileName()));
        LLVMFuzzerTestOneInput(reinterpret_cast<const uint8_t*>(bytes.constData()),
                               static_cast<size_t>(bytes.size()));
    }
    std::fprintf(stderr, "%lld inputs passed\n", static_cast<long long>(files.size()));
    return 0;
}
