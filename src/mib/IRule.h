#pragma once
// The base of validation rules that watch MIB objects, and the compound rule through which one
// object carries several of them. The rule container owns every single rule; a rule owns its
// warning and registers it with the container while the rule's condition fails.

#include "mib/ValidationWarning.h"

#include <QStringList>
#include <algorithm>
#include <functional>
#include <memory>
#include <vector>

namespace ovd {

class TMibObject;
class TObjectSet;
class TRc;

// An enable object holds this enumeration value when its feature is enabled.
constexpr int kEnabledValue = 20;
// Set and holding kEnabledValue.
bool IsObjectEnabled(const TMibObject* object);

class TIRule {
public:
    TIRule() = default;
    explicit TIRule(TRc* ruleContainer) : FRuleContainer(ruleContainer) {}
    // An active warning is unregistered first.
    virtual ~TIRule();
    TIRule(const TIRule&) = delete;
    TIRule& operator=(const TIRule&) = delete;

    // Also when already active: this refreshes the text the container lists.
    virtual void ActivateWarning(TValidationWarning& warning);
    // Only an active warning is unregistered and its objects told.
    virtual void DeactivateWarning(TValidationWarning& warning);
    // Every MIB object of the warning's list, in order; other entries are skipped.
    virtual void NotifyWarningObjects(const TValidationWarning& warning);
    virtual bool IsViolated() const;
    // Empty unless violated.
    virtual QString GetWarningText() const;
    virtual void AddRule(TIRule* /*rule*/) {}
    // Evaluates the rule on the current values and activates or deactivates its warning.
    virtual void Check() = 0;
    virtual void AddAffectedObjects(TObjectSet& list) const = 0;
    virtual bool IsExcludedFromDownload(const TMibObject* /*mibObject*/) const { return false; }
    // "v-" + component name of each object read: the dictionary keys of their captions.
    virtual void AddVariableNames(QStringList& /*names*/) const {}

    TRc* GetRuleContainer() const { return FRuleContainer; }
    void SetRuleContainer(TRc* ruleContainer) { FRuleContainer = ruleContainer; }
    TValidationWarning* GetWarning() const { return FWarning.get(); }

protected:
    // The warning protocol of every concrete rule: fill the text, then register or unregister. The
    // text is made only for a violated rule: a rule that holds shows none, and every device's rules
    // are checked at each configuration poll.
    void UpdateWarning(bool violated, const std::function<QString()>& text);

    std::unique_ptr<TValidationWarning> FWarning;

private:
    TRc* FRuleContainer = nullptr;
};

// The rules of one object that several rules name; the members manage their own warnings.
class TCompoundRule : public TIRule {
public:
    using TIRule::TIRule;

    void AddRule(TIRule* rule) override { FRules.push_back(rule); }
    int GetRuleCount() const { return static_cast<int>(FRules.size()); }
    TIRule* GetRule(int index) const { return FRules.at(static_cast<size_t>(index)); }
    bool HasRule(const TIRule* rule) const { return std::find(FRules.begin(), FRules.end(), rule) != FRules.end(); }

    void ActivateWarning(TValidationWarning& /*warning*/) override {}
    void DeactivateWarning(TValidationWarning& /*warning*/) override {}
    void Check() override;
    bool IsViolated() const override;
    // The texts of the violated members, in member order, joined by single blanks.
    QString GetWarningText() const override;
    void AddAffectedObjects(TObjectSet& list) const override;
    void AddVariableNames(QStringList& names) const override;
    bool IsExcludedFromDownload(const TMibObject* mibObject) const override;

private:
    // In the order added; not owned.
    std::vector<TIRule*> FRules;
};

}  // namespace ovd
