#pragma once
// Saves under kill -9. The test's save is first run here generation by generation to learn the
// bytes of each. Then a child process saves the generations that follow, one each time the parent
// says so, and the parent kills it just after saying so once more than it waits for: the kill
// lands anywhere in that save (and the backups made with it). After each kill every file must be
// whole, one of the generations, the file no older than the saves already made and its backups
// no newer than it. No sleeps: the pipes pace the rounds.

#include <QByteArray>
#include <QFile>
#include <QHash>
#include <QString>
#include <QStringList>
#include <climits>
#include <csignal>
#include <functional>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

namespace ovd::test {

class TKillLoop {
public:
    // files: the saved file, then its backups from the newest; save(n) makes generation n the
    // way the program saves it, backups first.
    TKillLoop(QStringList files, std::function<void(int generation)> save)
        : FFiles(std::move(files)), FSave(std::move(save))
    {
    }

    void Run(int rounds = 30)
    {
        Learn(rounds * 4 + 2);
        if (::testing::Test::HasFailure())
            return;
        // From generation 0 in every file.
        for (const QString& name : FFiles)
            QFile::remove(name);
        for (int i = 0; i < FFiles.size(); ++i)
            FSave(0);
        ASSERT_EQ(OnDisk(), 0);
        int generation = 0;
        for (int round = 0; round < rounds && !::testing::Test::HasFailure(); ++round) {
            SCOPED_TRACE(round);
            const int saves = round % 4;
            const int found = KillDuringSave(generation, saves, round);
            EXPECT_GE(found, generation + saves) << "whole, and the saves made are there";
            EXPECT_LE(found, generation + saves + 1);
            generation = found;
        }
    }

private:
    static QByteArray Read(const QString& fileName)
    {
        QFile file(fileName);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    void Learn(int count)
    {
        for (int n = 0; n <= count; ++n) {
            FSave(n);
            const QByteArray bytes = Read(FFiles.first());
            ASSERT_FALSE(FGenerations.contains(bytes)) << "generation " << n << " cannot be told from another";
            FGenerations.insert(bytes, n);
        }
    }

    // The file's generation, -1 when any file is not whole or a backup is newer than the file.
    int OnDisk() const
    {
        int newest = INT_MAX;
        int fileGeneration = -1;
        for (const QString& name : FFiles) {
            const int n = FGenerations.value(Read(name), -1);
            if (n < 0 || n > newest) {
                ADD_FAILURE() << name.toStdString() << " is not whole or newer than the file";
                return -1;
            }
            if (fileGeneration < 0)
                fileGeneration = n;
            newest = n;
        }
        return fileGeneration;
    }

    // The child makes `saves` saves, then is killed in the next one, after a spin of the parent's
    // that grows with the round, so that the kills reach later and later points of the save.
    int KillDuringSave(int generation, int saves, int round)
    {
        int go[2];
        int done[2];
        if (pipe(go) != 0 || pipe(done) != 0) {
            ADD_FAILURE() << "no pipe";
            return -1;
        }
        const pid_t child = fork();
        if (child < 0) {
            ADD_FAILURE() << "no fork";
            return -1;
        }
        char byte = 0;
        if (child == 0) {
            close(go[1]);
            close(done[0]);
            try {
                for (int n = generation + 1; read(go[0], &byte, 1) == 1; ++n) {
                    FSave(n);
                    (void)!write(done[1], "s", 1);
                }
            } catch (...) {
            }
            _exit(1);
        }
        close(go[0]);
        close(done[1]);
        for (int i = 0; i < saves; ++i)
            if (write(go[1], "g", 1) != 1 || read(done[0], &byte, 1) != 1)
                ADD_FAILURE() << "the child stopped saving by itself";
        (void)!write(go[1], "g", 1);
        // A busy wait that the compiler keeps, so that each round kills the child a little later.
        for (int spin = 0; spin < round * 4000; ++spin)
            asm volatile("");
        ::kill(child, SIGKILL);
        int status = 0;
        waitpid(child, &status, 0);
        close(go[1]);
        close(done[0]);
        EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << "the child stopped saving by itself";
        return OnDisk();
    }

    QStringList FFiles;
    std::function<void(int)> FSave;
    QHash<QByteArray, int> FGenerations;
};

}  // namespace ovd::test
