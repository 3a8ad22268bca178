#pragma once
// The floor of the event-log benchmark: a plain Firebird OO-API cursor over the same procedure and
// rows, with none of the program's own classes. The RPS filter table is the attachment's own: it is
// written once, as the program's reader writes it when its view's devices change, and each read
// empties the Morra filter tables first, as the reader does.

#include <firebird/Interface.h>

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <cstring>
#include <functional>
#include <vector>

namespace ovd::bench {

class TRawEventCursor {
public:
    // One fetched row: the output message and its layout.
    struct TRow {
        Firebird::IMessageMetadata* Meta;
        const unsigned char* Buffer;
        Firebird::IUtil* Util;
        Firebird::ThrowStatusWrapper* Status;

        bool IsNull(unsigned index) const
        {
            return *reinterpret_cast<const short*>(Buffer + Meta->getNullOffset(Status, index)) != 0;
        }
        const unsigned char* Data(unsigned index) const { return Buffer + Meta->getOffset(Status, index); }
        int Integer(unsigned index) const
        {
            int value = 0;
            std::memcpy(&value, Data(index), sizeof value);
            return value;
        }
        // An INTEGER, FLOAT or DOUBLE PRECISION column's value as text.
        QString Number(unsigned index) const
        {
            switch (Meta->getType(Status, index) & ~1u) {
            case SQL_FLOAT: {
                float value = 0;
                std::memcpy(&value, Data(index), sizeof value);
                return QString::number(value, 'f', 1);
            }
            case SQL_DOUBLE: {
                double value = 0;
                std::memcpy(&value, Data(index), sizeof value);
                return QString::number(value, 'f', 1);
            }
            default:
                return QString::number(Integer(index));
            }
        }
        // CHAR and VARCHAR bytes as they are stored.
        QByteArray Text(unsigned index) const
        {
            const unsigned type = Meta->getType(Status, index) & ~1u;
            if (type == SQL_VARYING) {
                unsigned short length = 0;
                std::memcpy(&length, Data(index), sizeof length);
                return QByteArray(reinterpret_cast<const char*>(Data(index)) + 2, length);
            }
            return QByteArray(reinterpret_cast<const char*>(Data(index)), Meta->getLength(Status, index));
        }
        // Date and time of a TIMESTAMP column.
        void Stamp(unsigned index, unsigned& year, unsigned& month, unsigned& day, unsigned& hours, unsigned& minutes,
                   unsigned& seconds) const
        {
            ISC_TIMESTAMP stamp;
            std::memcpy(&stamp, Data(index), sizeof stamp);
            unsigned fractions = 0;
            Util->decodeDate(stamp.timestamp_date, &year, &month, &day);
            Util->decodeTime(stamp.timestamp_time, &hours, &minutes, &seconds, &fractions);
        }
    };

    TRawEventCursor(const QString& path, const char* user, const char* password)
        : FMaster(Firebird::fb_get_master_interface()), FStatus(FMaster->getStatus())
    {
        FProvider = FMaster->getDispatcher();
        FUtil = FMaster->getUtilInterface();
        Firebird::IXpbBuilder* dpb = FUtil->getXpbBuilder(&FStatus, Firebird::IXpbBuilder::DPB, nullptr, 0);
        dpb->insertString(&FStatus, isc_dpb_user_name, user);
        dpb->insertString(&FStatus, isc_dpb_password, password);
        dpb->insertString(&FStatus, isc_dpb_lc_ctype, "WIN1252");
        const QByteArray file = path.toLocal8Bit();
        FAttachment = FProvider->attachDatabase(&FStatus, file.constData(), dpb->getBufferLength(&FStatus),
                                                dpb->getBuffer(&FStatus));
        dpb->dispose();
    }
    ~TRawEventCursor()
    {
        try {
            FAttachment->detach(&FStatus);
        } catch (const Firebird::FbException&) {
        }
        FProvider->release();
        FStatus.dispose();
    }
    TRawEventCursor(const TRawEventCursor&) = delete;
    TRawEventCursor& operator=(const TRawEventCursor&) = delete;

    // Writes the RPS filter, each id once, with one insert prepared for all, and commits it.
    void SetFilter(const std::vector<int>& rpsIds)
    {
        using namespace Firebird;
        ITransaction* transaction = FAttachment->startTransaction(&FStatus, 0, nullptr);
        Execute(transaction, "DELETE FROM RpsFilterList");
        IStatement* insert = FAttachment->prepare(&FStatus, transaction, 0, "INSERT INTO RpsFilterList (RpsID) VALUES (?)",
                                                  SQL_DIALECT_V6, 0);
        IMessageMetadata* in = insert->getInputMetadata(&FStatus);
        std::vector<unsigned char> input(in->getMessageLength(&FStatus));
        *reinterpret_cast<short*>(input.data() + in->getNullOffset(&FStatus, 0)) = 0;
        for (const int id : rpsIds) {
            std::memcpy(input.data() + in->getOffset(&FStatus, 0), &id, sizeof id);
            insert->execute(&FStatus, transaction, in, input.data(), nullptr, nullptr);
        }
        in->release();
        insert->free(&FStatus);
        transaction->commit(&FStatus);
    }

    // Runs "SELECT * FROM <procedure>(lastId, ?, ?)<tail>" over the filter last set, every event
    // inside the two stamps; onRow for each row up to limit (all when negative). The rows fetched.
    int Run(const QString& procedure, const QString& tail, int limit, const std::function<void(const TRow&)>& onRow,
            int lastId = 0)
    {
        const QStringList setup{QStringLiteral("DELETE FROM MorraStringFilterList"), QStringLiteral("DELETE FROM MorraBlocFilterList")};
        return Query(setup, (QStringLiteral("SELECT * FROM %1(%2, ?, ?)").arg(procedure).arg(lastId) + tail).toLatin1(),
                     limit, onRow);
    }

    // Runs the statement and commits.
    void Exec(const QByteArray& sql)
    {
        Firebird::ITransaction* transaction = FAttachment->startTransaction(&FStatus, 0, nullptr);
        Execute(transaction, sql);
        transaction->commit(&FStatus);
    }

    // Runs the setup statements, then sql, whose two parameters are the stamps every row lies
    // between, in one transaction; onRow for each row up to limit (all when negative). The rows
    // fetched.
    int Query(const QStringList& setup, const QByteArray& sql, int limit, const std::function<void(const TRow&)>& onRow)
    {
        using namespace Firebird;
        IXpbBuilder* tpb = FUtil->getXpbBuilder(&FStatus, IXpbBuilder::TPB, nullptr, 0);
        tpb->insertTag(&FStatus, isc_tpb_write);
        tpb->insertTag(&FStatus, isc_tpb_read_committed);
        tpb->insertTag(&FStatus, isc_tpb_rec_version);
        ITransaction* transaction = FAttachment->startTransaction(&FStatus, tpb->getBufferLength(&FStatus),
                                                                  tpb->getBuffer(&FStatus));
        tpb->dispose();
        for (const QString& statement : setup)
            Execute(transaction, statement.toLatin1());
        IStatement* statement = FAttachment->prepare(&FStatus, transaction, 0, sql.constData(), SQL_DIALECT_V6,
                                                     IStatement::PREPARE_PREFETCH_METADATA);
        IMessageMetadata* in = statement->getInputMetadata(&FStatus);
        std::vector<unsigned char> input(in->getMessageLength(&FStatus));
        for (unsigned i = 0; i < 2; ++i) {
            ISC_TIMESTAMP stamp;
            stamp.timestamp_date = FUtil->encodeDate(i == 0 ? 1900 : 2100, 1, 1);
            stamp.timestamp_time = 0;
            std::memcpy(input.data() + in->getOffset(&FStatus, i), &stamp, sizeof stamp);
            *reinterpret_cast<short*>(input.data() + in->getNullOffset(&FStatus, i)) = 0;
        }
        const int rows = Fetch(transaction, statement, in, input.data(), limit, onRow);
        in->release();
        return rows;
    }

    // Runs a plain SELECT without parameters in a read-only transaction; onRow for each row up to
    // limit (all when negative). The rows fetched.
    int Select(const QByteArray& sql, int limit, const std::function<void(const TRow&)>& onRow)
    {
        using namespace Firebird;
        IXpbBuilder* tpb = FUtil->getXpbBuilder(&FStatus, IXpbBuilder::TPB, nullptr, 0);
        tpb->insertTag(&FStatus, isc_tpb_read);
        tpb->insertTag(&FStatus, isc_tpb_wait);
        ITransaction* transaction = FAttachment->startTransaction(&FStatus, tpb->getBufferLength(&FStatus),
                                                                  tpb->getBuffer(&FStatus));
        tpb->dispose();
        IStatement* statement = FAttachment->prepare(&FStatus, transaction, 0, sql.constData(), SQL_DIALECT_V6,
                                                     IStatement::PREPARE_PREFETCH_METADATA);
        return Fetch(transaction, statement, nullptr, nullptr, limit, onRow);
    }

private:
    // Opens the statement's cursor, hands each row to onRow up to limit, then frees the statement
    // and rolls the transaction back. The rows fetched.
    int Fetch(Firebird::ITransaction* transaction, Firebird::IStatement* statement, Firebird::IMessageMetadata* in,
              unsigned char* input, int limit, const std::function<void(const TRow&)>& onRow)
    {
        using namespace Firebird;
        IMessageMetadata* out = statement->getOutputMetadata(&FStatus);
        std::vector<unsigned char> output(out->getMessageLength(&FStatus));
        IResultSet* cursor = statement->openCursor(&FStatus, transaction, in, input, out, 0);
        const TRow row{out, output.data(), FUtil, &FStatus};
        int rows = 0;
        while ((limit < 0 || rows < limit) && cursor->fetchNext(&FStatus, output.data()) == IStatus::RESULT_OK) {
            onRow(row);
            ++rows;
        }
        cursor->close(&FStatus);
        statement->free(&FStatus);
        out->release();
        transaction->rollback(&FStatus);
        return rows;
    }

    void Execute(Firebird::ITransaction* transaction, const QByteArray& sql)
    {
        FAttachment->execute(&FStatus, transaction, 0, sql.constData(), SQL_DIALECT_V6, nullptr, nullptr, nullptr,
                             nullptr);
    }

    Firebird::IMaster* FMaster;
    Firebird::ThrowStatusWrapper FStatus;
    Firebird::IProvider* FProvider = nullptr;
    Firebird::IUtil* FUtil = nullptr;
    Firebird::IAttachment* FAttachment = nullptr;
};

}  // namespace ovd::bench
