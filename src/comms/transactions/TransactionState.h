#pragma once
// The base of the states of a device-database transaction (TOwner) whose idle state is TIdle:
// every event is ignored unless a state says otherwise, and Abort cancels the request out and
// goes idle.

#include <QString>
#include <utility>

namespace ovd {

template <class TOwner, class TIdle>
class TTransactionState {
public:
    explicit TTransactionState(TOwner& transaction) : FTransaction(transaction) {}
    virtual ~TTransactionState() = default;
    TTransactionState(const TTransactionState&) = delete;
    TTransactionState& operator=(const TTransactionState&) = delete;

    virtual void ResponseOK() {}
    virtual void ResponseError(int code, const QString& text) {}
    virtual void NoResponse() {}
    virtual bool CanGet() const { return false; }
    virtual bool CanSet() const { return false; }
    virtual void Begin() {}
    virtual void EndWithUpdate() {}
    virtual void End() {}
    virtual void Abort()
    {
        FTransaction.CancelRequest();
        ChangeTo<TIdle>();
    }
    // What a state does as it becomes current, usually its request to the device.
    virtual void Enter() {}

protected:
    TOwner& Transaction() const { return FTransaction; }

    template <class TNext, class... Args>
    void ChangeTo(Args&&... args)
    {
        FTransaction.template ChangeTo<TNext>(FTransaction, std::forward<Args>(args)...);
    }

    // Idle, then the error.
    void Fail(int code, const QString& text)
    {
        TOwner& transaction = FTransaction;
        ChangeTo<TIdle>();
        transaction.RaiseError(code, text);
    }

private:
    TOwner& FTransaction;
};

}  // namespace ovd
