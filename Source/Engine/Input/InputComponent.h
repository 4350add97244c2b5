// UInputComponent: a pawn's bindings from action names (on an input event) and axis names to its
// handlers. The player controller fires them from its player input.
#pragma once
#include "Input/InputTypes.h"
#include "World/ActorComponent.h"

#include <functional>
#include <memory>
#include <vector>

// A binding's handler is shared, not copied, by whoever calls it: a handler may change the bindings
// (and so free its own) while it runs.
struct FInputActionBinding
{
    FName ActionName;
    EInputEvent KeyEvent = IE_Pressed;
    std::shared_ptr<const std::function<void()>> Handler;
};

struct FInputAxisBinding
{
    FName AxisName;
    std::shared_ptr<const std::function<void(float)>> Handler;
    float AxisValue = 0.f; // the value computed at the last input processing
};

class UInputComponent : public UActorComponent
{
    DECLARE_CLASS(UInputComponent, UActorComponent)
    UInputComponent() = default;

    template <class T> void BindAction(FName ActionName, EInputEvent KeyEvent, T* Obj, void (T::*Method)())
    {
        TWeakObjectPtr<T> Weak(Obj);
        BindAction(std::move(ActionName), KeyEvent,
                   [Weak, Method]
                   {
                       if (T* Live = Weak.Get())
                       {
                           (Live->*Method)();
                       }
                   });
    }
    template <class T> void BindAxis(FName AxisName, T* Obj, void (T::*Method)(float))
    {
        TWeakObjectPtr<T> Weak(Obj);
        BindAxis(std::move(AxisName),
                 [Weak, Method](float V)
                 {
                     if (T* Live = Weak.Get())
                     {
                         (Live->*Method)(V);
                     }
                 });
    }
    void BindAction(FName ActionName, EInputEvent KeyEvent, std::function<void()> Handler)
    {
        ActionBindings.push_back({std::move(ActionName), KeyEvent,
                                  std::make_shared<const std::function<void()>>(std::move(Handler))});
    }
    void BindAxis(FName AxisName, std::function<void(float)> Handler)
    {
        AxisBindings.push_back(
            {std::move(AxisName), std::make_shared<const std::function<void(float)>>(std::move(Handler))});
    }

    // The value of the named axis at the last input processing (0 when not bound).
    float GetAxisValue(const FName& AxisName) const;

    std::vector<FInputActionBinding> ActionBindings;
    std::vector<FInputAxisBinding> AxisBindings;
};
