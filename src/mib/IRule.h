#pragma once
// The base of validation rules that watch MIB objects, and the compound rule through which one
// object carries several of them. The rule container owns every single rule.

#include <vector>

namespace ovd {

class TRc;

class TIRule {
public:
    explicit TIRule(TRc* ruleContainer) : FRuleContainer(ruleContainer) {}
    virtual ~TIRule() = default;
    TIRule(const TIRule&) = delete;
    TIRule& operator=(const TIRule&) = delete;

    virtual void AddRule(TIRule* /*rule*/) {}
    TRc* GetRuleContainer() const { return FRuleContainer; }

private:
    TRc* FRuleContainer;
};

class TCompoundRule : public TIRule {
public:
    using TIRule::TIRule;

    void AddRule(TIRule* rule) override { FRules.push_back(rule); }
    int GetRuleCount() const { return static_cast<int>(FRules.size()); }
    TIRule* GetRule(int index) const { return FRules.at(static_cast<size_t>(index)); }

private:
    // In the order added; not owned.
    std::vector<TIRule*> FRules;
};

}  // namespace ovd
