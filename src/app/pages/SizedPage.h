#pragma once
// A page whose content keeps the size its layout gives it (a drawing or a summary, not rows that
// fill the page), its captions' degree signs fixed once it is translated.

namespace ovd {

template <class TBase>
class TSizedPageOf : public TBase {
public:
    using TBase::TBase;

protected:
    void Initialise() override
    {
        TBase::Initialise();
        this->FixDegreeSigns();
    }
    void SetScrollPanel() override { this->ScrollPanel->adjustSize(); }
};

}  // namespace ovd
