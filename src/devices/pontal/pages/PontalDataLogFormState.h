#pragma once
// The saved layout of a Pontal channel group's data-log page: the look of each column by its key
// (caption, width, alignment, sort), and where the last export went.

#include "app/browser/ViewServices.h"
#include "views/PontalDisplayRecord.h"

#include <QString>
#include <map>
#include <memory>

namespace ovd {

class TPontalDataLogFormState : public TViewFormState {
public:
    static inline const QString kColumnStateIdent = QStringLiteral("TFormColumnState");

    // The data directory and "DataLog Export.txt" until the page fills in its own.
    TPontalDataLogFormState();
    // The fields after the class name. Raises EReadError.
    static std::unique_ptr<TPontalDataLogFormState> CreateFromReader(TReader& reader);
    void SaveToWriter(TWriter& writer) const override;
    std::unique_ptr<TViewFormState> Clone() const override;
    std::unique_ptr<TPontalDataLogFormState> CloneState() const;

    // Null when the key has no state.
    TColumnState* FindColumnState(const QString& key);
    const TColumnState* FindColumnState(const QString& key) const;
    // The key's state, made (unsorted, 60 wide) when missing.
    TColumnState& TakeColumnState(const QString& key);

    // Sorted by key.
    std::map<QString, TColumnState> ColumnStates;
    QString ExportDirectory;
    QString ExportFileName;
};

}  // namespace ovd
