#pragma once
// Which strings and blocs of a Morra battery a log query shows; a number of 0 means all of them.

#include <QList>

namespace ovd {

class TStringBlocFilter {
public:
    void Assign(const TStringBlocFilter& source) { *this = source; }

    // The rows of the database's string and bloc filter tables.
    QList<int> SelectedStrings() const { return Selected(StringNumber, StringCount); }
    QList<int> SelectedBlocs() const { return Selected(BlocNumber, BlocCount); }

    int StringNumber = 0;
    int BlocNumber = 0;
    int StringCount = 0;
    int BlocCount = 0;

private:
    static QList<int> Selected(int number, int count);
};

}  // namespace ovd
