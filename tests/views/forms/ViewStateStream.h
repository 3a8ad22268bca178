#pragma once
// A view's saved state written to a stream and read back as the layout file reads it: the class
// name, then the registered reader of the page kind.

#include "app/browser/ViewServices.h"
#include "core/Reader.h"
#include "core/Writer.h"

#include <QBuffer>
#include <gtest/gtest.h>

namespace ovd::test {

inline std::unique_ptr<TViewFormState> StreamViewState(const TViewFormState& state, TViewPageKind kind)
{
    QByteArray bytes;
    {
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        TWriter writer(buffer);
        state.SaveToWriter(writer);
    }
    TReader reader(bytes);
    EXPECT_EQ(reader.ReadIdent(), ViewStateClassName(kind));
    return ReadViewState(kind, reader);
}

}  // namespace ovd::test
