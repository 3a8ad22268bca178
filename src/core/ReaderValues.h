#pragma once
// Questions about the next value of an object stream that readers of older file versions ask
// before they decide what follows.

namespace ovd {

class TReader;

// The next value is a string of any form; nothing is consumed.
bool NextIsString(TReader& reader);

}  // namespace ovd
