// Declaring a class to the object model: DECLARE_CLASS in the class body, IMPLEMENT_CLASS in its
// source file followed by a block that lists the class's reflected properties, functions and
// events through an FClassBuilder. Conversions between C++ values and FValue live here too.
#pragma once
#include "Object/Object.h"

#include <cmath>
#include <limits>
#include <sstream>
#include <tuple>
#include <utility>

// ---------------------------------------------------------------------------------------------
// Enumerations

// Value names of a scoped enumeration, declared next to it with DECLARE_ENUM_NAMES.
template <class E> struct TEnumNames;

// Whether an enumeration has names is settled at compile time: Get returns null when TEnumNames
// has no specialisation for E, and the enum traits below allow for that. The names must be
// declared before the first use of this template for E, because a specialisation may not follow
// its own implicit instantiation.
template <class E> struct TEnumInfo
{
    // The enumeration's descriptor, made (and registered) on first use.
    static const FEnum* Get()
    {
        if constexpr (requires { TEnumNames<E>::Name; })
        {
            // A function's static is initialised once, so repeated calls hand out the same pointer
            // and the enumeration is registered a single time. The descriptor is allocated and not
            // deleted here, which keeps the pointer valid while other statics are being destroyed.
            static const FEnum* Info = [] {
                auto* E2 = new FEnum{TEnumNames<E>::Name, {}};
                for (const char* V : TEnumNames<E>::Values)
                {
                    // Only the names are stored, without numbers, so the position in the list is
                    // what ties a name to its value. The list given to DECLARE_ENUM_NAMES should
                    // therefore follow the enumeration's order from 0 with no gaps.
                    E2->Values.emplace_back(V);
                }
                FClassRegistry::RegisterEnum(E2);
                return E2;
            }();
            return Info;
        }
        else
        {
            return nullptr;
        }
    }
};

// Declares the value names of a one-byte scoped enumeration (the _MAX marker included).
#define DECLARE_ENUM_NAMES(EnumType, ...)                                                                          \
    template <> struct TEnumNames<EnumType>                                                                         \
    {                                                                                                               \
        static constexpr const char* Name = #EnumType;                                                              \
        static constexpr const char* Values[] = {__VA_ARGS__};                                                      \
    };

// Lists the enumeration in the registry at start-up (in one source file).
#define REGISTER_ENUM(EnumType)                                                                                    \
    static const FEnum* const EnumType##_EnumRegistered = TEnumInfo<EnumType>::Get()

// ---------------------------------------------------------------------------------------------
// Value conversions

template <class T, class = void> struct TValueTraits
{
    // A type with no specialisation lands here, plain structs among them. It can still be
    // described by ValueTypeOf, but it has no To or From: FClassBuilder::Property then creates no
    // Get and Set, FStructBuilder::Field refuses to compile, and a function taking such a
    // parameter gets no Invoke.
    static constexpr bool bSupported = false;
    static constexpr EPropertyType Type = EPropertyType::Struct;
    static std::string TypeName() { return "struct"; }
};

template <class T> std::string TypeNameOf()
{
    return TValueTraits<T>::TypeName();
}

namespace ReflectionDetail
{
// The integer and enum traits share these rules. An int64 passes as it is, a bool counts as 0 or
// 1, and a double passes only when it is whole: 3.0 gives 3, while 3.5 is refused. Any other kind
// of value returns false and leaves Out untouched.
inline bool ToInteger(const FValue& V, int64& Out)
{
    if (const int64* I = std::get_if<int64>(&V))
    {
        Out = *I;
        return true;
    }
    if (const bool* B = std::get_if<bool>(&V))
    {
        Out = *B ? 1 : 0;
        return true;
    }
    if (const double* D = std::get_if<double>(&V))
    {
        // The bound of 9.0e18 lies just under the int64 limit of about 9.22e18, so the cast below
        // stays defined. Infinities and NaN are turned away first by isfinite, since neither has
        // an integer to convert to.
        if (std::isfinite(*D) && std::floor(*D) == *D && std::fabs(*D) < 9.0e18)
        {
            Out = static_cast<int64>(*D);
            return true;
        }
    }
    return false;
}
// Unlike ToInteger, this takes no bool, so true cannot be stored in a float. An int64 beyond 2^53
// is rounded to a nearby double: 9007199254740993 becomes 9007199254740992.
inline bool ToDouble(const FValue& V, double& Out)
{
    if (const double* D = std::get_if<double>(&V))
    {
        Out = *D;
        return true;
    }
    if (const int64* I = std::get_if<int64>(&V))
    {
        Out = static_cast<double>(*I);
        return true;
    }
    return false;
}
} // namespace ReflectionDetail

template <> struct TValueTraits<bool>
{
    static constexpr bool bSupported = true;
    static constexpr EPropertyType Type = EPropertyType::Bool;
    static std::string TypeName() { return "bool"; }
    static FValue To(bool V) { return V; }
    static bool From(const FValue& V, bool& Out)
    {
        // Only a real bool is accepted. The reverse direction is looser: an integer target takes
        // true as 1, but a bool target refuses the integer 1.
        if (const bool* B = std::get_if<bool>(&V))
        {
            Out = *B;
            return true;
        }
        return false;
    }
};

template <class T> struct TValueTraits<T, std::enable_if_t<std::is_integral_v<T> && !std::is_same_v<T, bool>>>
{
    static constexpr bool bSupported = true;
    static constexpr EPropertyType Type = EPropertyType::Integer;
    static std::string TypeName()
    {
        if constexpr (std::is_same_v<T, uint8>)
            return "uint8";
        else if constexpr (std::is_same_v<T, int32>)
            return "int32";
        else if constexpr (std::is_same_v<T, uint32>)
            return "uint32";
        else
            return "integer";
    }
    // Integers of each width travel as int64, so the width is known only from the description made
    // by ValueTypeOf and is checked again in From.
    static FValue To(T V) { return static_cast<int64>(V); }
    static bool From(const FValue& V, T& Out)
    {
        int64 I = 0;
        if (!ReflectionDetail::ToInteger(V, I))
        {
            return false;
        }
        // The lower limit is compared as signed and the upper one as unsigned, because the maximum
        // of uint64 does not fit in an int64. The test for I > 0 keeps negatives out of the
        // unsigned comparison, where -5 would become a huge number and be refused for an int32.
        // For uint8, -1 fails the first half and 256 the second, while 255 passes.
        if (I < static_cast<int64>(std::numeric_limits<T>::min()) ||
            (I > 0 && static_cast<uint64>(I) > static_cast<uint64>(std::numeric_limits<T>::max())))
        {
            return false;
        }
        Out = static_cast<T>(I);
        return true;
    }
};

template <class T> struct TValueTraits<T, std::enable_if_t<std::is_floating_point_v<T>>>
{
    static constexpr bool bSupported = true;
    static constexpr EPropertyType Type = EPropertyType::Float;
    static std::string TypeName() { return "float"; }
    static FValue To(T V) { return static_cast<double>(V); }
    static bool From(const FValue& V, T& Out)
    {
        double D = 0;
        if (!ReflectionDetail::ToDouble(V, D))
        {
            return false;
        }
        // A finite value beyond the type's range has no conversion (undefined behaviour).
        if (std::isfinite(D) && std::fabs(D) > static_cast<double>(std::numeric_limits<T>::max()))
        {
            return false;
        }
        // What arrives here is within range, infinite or NaN; the last two pass the test above
        // because floating-point types can hold them. A float target refuses 1e39, whose limit is
        // about 3.4e38, but takes infinity. Ordinary values may still be rounded to the precision
        // of T.
        Out = static_cast<T>(D);
        return true;
    }
};

template <class T> struct TValueTraits<T, std::enable_if_t<std::is_enum_v<T>>>
{
    static constexpr bool bSupported = true;
    static constexpr EPropertyType Type = EPropertyType::Enum;
    // An enumeration without declared names is still usable as a value and goes by the general
    // name "enum"; it can then be set by number but not by a string.
    static std::string TypeName()
    {
        const FEnum* Info = TEnumInfo<T>::Get();
        return Info ? Info->Name : "enum";
    }
    static FValue To(T V) { return static_cast<int64>(static_cast<std::underlying_type_t<T>>(V)); }
    static bool From(const FValue& V, T& Out)
    {
        // Starting from -1 lets one range check below deal with both kinds of failure: a string
        // for an enumeration that has no descriptor leaves -1 here, and the check refuses it as it
        // refuses a negative number.
        int64 I = -1;
        if (const std::string* S = std::get_if<std::string>(&V))
        {
            const FEnum* Info = TEnumInfo<T>::Get();
            I = Info ? Info->FindValue(*S) : -1;
        }
        else if (!ReflectionDetail::ToInteger(V, I))
        {
            return false;
        }
        // The range is that of a one-byte enumeration, the kind DECLARE_ENUM_NAMES is meant for. A
        // number is compared with these limits only and not with the list of names, so 200 is
        // accepted even for an enumeration with five names.
        if (I < 0 || I > 255)
        {
            return false;
        }
        Out = static_cast<T>(I);
        return true;
    }
};

#define PALECREST_SIMPLE_VALUE_TRAITS(CppType, PropType, Name)                                                      \
    template <> struct TValueTraits<CppType>                                                                        \
    {                                                                                                               \
        static constexpr bool bSupported = true;                                                                    \
        static constexpr EPropertyType Type = PropType;                                                             \
        static std::string TypeName() { return Name; }                                                              \
        static FValue To(const CppType& V) { return V; }                                                            \
        static bool From(const FValue& V, CppType& Out)                                                             \
        {                                                                                                           \
            if (const CppType* P = std::get_if<CppType>(&V))                                                        \
            {                                                                                                       \
                Out = *P;                                                                                           \
                return true;                                                                                        \
            }                                                                                                       \
            return false;                                                                                           \
        }                                                                                                           \
    };
// These types are held by FValue directly, so From asks for exactly that alternative and converts
// nothing: a number is not spread over a vector, nor turned into text. The last argument is the
// name shown in messages and descriptions, which is why std::string appears as FString.
PALECREST_SIMPLE_VALUE_TRAITS(FVector, EPropertyType::Vector, "FVector")
PALECREST_SIMPLE_VALUE_TRAITS(FRotator, EPropertyType::Rotator, "FRotator")
PALECREST_SIMPLE_VALUE_TRAITS(FColor, EPropertyType::Color, "FColor")
PALECREST_SIMPLE_VALUE_TRAITS(std::string, EPropertyType::String, "FString")
#undef PALECREST_SIMPLE_VALUE_TRAITS

template <> struct TValueTraits<FName>
{
    // A name travels as a std::string, so the FValue alone does not tell a name from a text. A
    // reader that needs the difference must look at the property's Type.
    static constexpr bool bSupported = true;
    static constexpr EPropertyType Type = EPropertyType::Name;
    static std::string TypeName() { return "FName"; }
    static FValue To(const FName& V) { return V.ToString(); }
    static bool From(const FValue& V, FName& Out)
    {
        if (const std::string* S = std::get_if<std::string>(&V))
        {
            Out = FName(*S);
            return true;
        }
        return false;
    }
};

template <class T> struct TValueTraits<T*, std::enable_if_t<std::is_base_of_v<UObject, std::remove_const_t<T>>>>
{
    using Plain = std::remove_const_t<T>;
    static constexpr bool bSupported = true;
    static constexpr EPropertyType Type = EPropertyType::Object;
    static std::string TypeName() { return Plain::StaticClass()->GetName() + "*"; }
    static UClass* RequiredClass() { return Plain::StaticClass(); }
    // FValue has a single alternative for objects, a pointer to a non-const UObject. The cast
    // therefore drops the const of a pointer to const T, and the value no longer shows that the
    // source was read-only.
    static FValue To(T* V) { return static_cast<UObject*>(const_cast<Plain*>(V)); }
    static bool From(const FValue& V, T*& Out)
    {
        // An empty FValue and a null object pointer both mean "no object" and succeed, so a
        // reference can be cleared in either way.
        if (std::holds_alternative<std::monostate>(V))
        {
            Out = nullptr;
            return true;
        }
        if (UObject* const* O = std::get_if<UObject*>(&V))
        {
            if (*O == nullptr)
            {
                Out = nullptr;
                return true;
            }
            // An object of an unrelated class makes Cast return null, which is reported as a
            // failure. Out has already been overwritten with null by then, so callers convert into
            // a local first and store only on success, as the setters of FStructBuilder and
            // FClassBuilder do.
            Out = Cast<T>(*O);
            return Out != nullptr;
        }
        return false;
    }
};

template <class T> struct TValueTraits<TWeakObjectPtr<T>>
{
    static constexpr bool bSupported = true;
    static constexpr EPropertyType Type = EPropertyType::Object;
    static std::string TypeName() { return T::StaticClass()->GetName() + "*"; }
    static UClass* RequiredClass() { return T::StaticClass(); }
    static FValue To(const TWeakObjectPtr<T>& V) { return static_cast<UObject*>(V.Get()); }
    static bool From(const FValue& V, TWeakObjectPtr<T>& Out)
    {
        // Going through the raw pointer's traits gives weak references the same rules for null and
        // for the object's class. The weak pointer is assigned only once the conversion has
        // succeeded, so a refused value leaves it as it was.
        T* Raw = nullptr;
        if (!TValueTraits<T*>::From(V, Raw))
        {
            return false;
        }
        Out = Raw;
        return true;
    }
};

template <> struct TValueTraits<UClass*>
{
    static constexpr bool bSupported = true;
    static constexpr EPropertyType Type = EPropertyType::Class;
    static std::string TypeName() { return "UClass*"; }
    // UObject as the required class means that a plain UClass* puts no limit on which class it
    // names; From accordingly checks only the kind of value. TSubclassOf below adds the narrower
    // test.
    static UClass* RequiredClass() { return UObject::StaticClass(); }
    static FValue To(UClass* V) { return V; }
    static bool From(const FValue& V, UClass*& Out)
    {
        if (std::holds_alternative<std::monostate>(V))
        {
            Out = nullptr;
            return true;
        }
        if (UClass* const* C = std::get_if<UClass*>(&V))
        {
            Out = *C;
            return true;
        }
        return false;
    }
};

template <class T> struct TValueTraits<TSubclassOf<T>>
{
    static constexpr bool bSupported = true;
    static constexpr EPropertyType Type = EPropertyType::Class;
    static std::string TypeName() { return "TSubclassOf<" + T::StaticClass()->GetName() + ">"; }
    static UClass* RequiredClass() { return T::StaticClass(); }
    static FValue To(const TSubclassOf<T>& V) { return V.Get(); }
    static bool From(const FValue& V, TSubclassOf<T>& Out)
    {
        UClass* C = nullptr;
        // A null class passes, which clears the property, and the test on C keeps IsChildOf from
        // being called through a null pointer. Any other class has to descend from T, so a
        // TSubclassOf cannot be given an unrelated class by name.
        if (!TValueTraits<UClass*>::From(V, C) || (C && !C->IsChildOf(T::StaticClass())))
        {
            return false;
        }
        Out = TSubclassOf<T>(C);
        return true;
    }
};

// Struct types name themselves through this hook (specialise it next to the struct).
template <class T> struct TStructName
{
    // Null means that no name was declared, and it is a value that ElementTypeName can test at
    // compile time.
    static constexpr const char* Value = nullptr;
};

// The struct's declared name wins over the one from the traits, which for a plain struct would be
// just "struct". The array traits call this for their element, so int32[4] reads "int32[4]" and an
// array of three named structs reads as the struct's name followed by "[3]".
template <class T> std::string ElementTypeName()
{
    if constexpr (TStructName<T>::Value != nullptr)
    {
        return TStructName<T>::Value;
    }
    else
    {
        return TypeNameOf<T>();
    }
}

// The description of a value of type T, as properties, struct fields and function parameters carry
// it: everything a reader of the value (a level file, a details panel) needs to know of the type,
// so that nobody reads it back out of the type's name.
template <class T> FValueType ValueTypeOf()
{
    using Traits = TValueTraits<T>;
    // Type and TypeName are filled for any T, while the remaining fields are filled only for
    // supported types and keep their defaults otherwise. An array is thus described as an array
    // with its name, without its element's class, enumeration or integer limits.
    FValueType Out;
    Out.Type = Traits::Type;
    Out.TypeName = ElementTypeName<T>();
    if constexpr (Traits::bSupported)
    {
        // The presence of RequiredClass is what marks the object and class traits. New traits that
        // define it have their ObjectClass filled without a change here.
        if constexpr (requires { Traits::RequiredClass(); })
        {
            Out.ObjectClass = Traits::RequiredClass();
        }
        if constexpr (std::is_enum_v<T>)
        {
            Out.Enum = TEnumInfo<T>::Get();
        }
        if constexpr (std::is_integral_v<T> && !std::is_same_v<T, bool>)
        {
            // Every integer a level file gives is an int64: a wider unsigned type holds all of them.
            Out.IntegerMin = static_cast<int64>(std::numeric_limits<T>::min());
            // The limits are stored as int64, so the maximum of a wider unsigned type is capped:
            // uint64 gets 9223372036854775807, whereas uint8 keeps 0 to 255. Comparing as uint64
            // avoids converting a maximum that does not fit.
            Out.IntegerMax = static_cast<uint64>(std::numeric_limits<T>::max()) >
                                     static_cast<uint64>(std::numeric_limits<int64>::max())
                                 ? std::numeric_limits<int64>::max()
                                 : static_cast<int64>(std::numeric_limits<T>::max());
        }
    }
    return Out;
}

// Fixed arrays are reached element by element (a property path with an index), not as a whole.
template <class T, size_t N> struct TValueTraits<T[N]>
{
    // With bSupported false, Property makes no Get and Set for the whole array; ReflectStorage
    // supplies access to the elements instead.
    static constexpr bool bSupported = false;
    static constexpr EPropertyType Type = EPropertyType::Array;
    static std::string TypeName() { return ElementTypeName<T>() + "[" + std::to_string(N) + "]"; }
};

// ---------------------------------------------------------------------------------------------
// Structs

template <class S> class FStructBuilder;

// A struct's reflected fields, declared next to it:
//   template <> struct TStructFields<FMyStruct> { static void Reflect(FStructBuilder<FMyStruct>& S); };
// A struct registered with no fields reflects its name only.
template <class S> struct TStructFields;

template <class S> class FStructBuilder
{
public:
    explicit FStructBuilder(FStruct& InStruct) : Struct(InStruct) {}

    // Describes one member and makes the two accessors for it. They take the struct's address as
    // void* and cast it to S without a check, so the caller must pass storage that really holds an
    // S, such as what ElementAddress returns for a property whose Struct is this descriptor.
    template <class M>
    FStructBuilder& Field(const char* FieldName, M S::*Member, EEditAccess Edit, EScriptAccess Script,
                          const char* Description = "")
    {
        using Traits = TValueTraits<M>;
        // Nested reflected structs and fixed arrays have no value traits, so they cannot be
        // fields; the chain ends at a single value one level below the struct.
        static_assert(Traits::bSupported, "a struct field must be a value that can be given by name");
        FStructField F;
        // Assigning through the base reference copies only the type description and leaves the
        // field's own members to be set one by one below.
        static_cast<FValueType&>(F) = ValueTypeOf<M>();
        F.Name = FieldName;
        F.Edit = Edit;
        F.Script = Script;
        F.Description = Description;
        F.Get = [Member](const void* Data) -> FValue { return Traits::To(static_cast<const S*>(Data)->*Member); };
        // The name is copied for the lambda because F is moved into the list afterwards, and a
        // reference to it would dangle.
        const std::string Expected = F.TypeName;
        F.Set = [Member, Expected](void* Data, const FValue& V) -> std::string {
            // Conversion goes into a temporary, so a refused value leaves the struct unchanged.
            // The text returned on failure states only what was expected, leaving the caller to
            // put the name of the field or path around it; an empty string means success.
            M Converted{};
            if (!Traits::From(V, Converted))
            {
                return "a value of type " + Expected;
            }
            static_cast<S*>(Data)->*Member = Converted;
            return {};
        };
        Struct.Fields.push_back(std::move(F));
        return *this;
    }
    FStructBuilder& Describe(const char* Description)
    {
        Struct.Description = Description;
        return *this;
    }

private:
    // Held by reference, so the descriptor must outlive the builder. StructOf meets this by
    // allocating it and keeping it for the life of the program.
    FStruct& Struct;
};

// The struct's descriptor, made (and registered) on first use; null for a struct that is not
// reflected.
template <class S> const FStruct* StructOf()
{
    if constexpr (requires { &TStructFields<S>::Reflect; })
    {
        // The fields are listed before the struct is registered, so the registry does not receive
        // a half-filled descriptor. Reflect must not ask for StructOf of the same struct, because
        // entering a static's initialisation again from within itself is undefined.
        static const FStruct* Info = [] {
            auto* Made = new FStruct{TStructName<S>::Value ? TStructName<S>::Value : "struct", {}, {}};
            FStructBuilder<S> Builder(*Made);
            TStructFields<S>::Reflect(Builder);
            FClassRegistry::RegisterStruct(Made);
            return Made;
        }();
        return Info;
    }
    else
    {
        return nullptr;
    }
}

// Lists the struct in the registry at start-up (in one source file).
#define REGISTER_STRUCT(StructType)                                                                                \
    static const FStruct* const StructType##_StructRegistered = StructOf<StructType>()

// ---------------------------------------------------------------------------------------------

template <class C> class FClassBuilder
{
public:
    // The builder keeps no list of its own: each call appends straight to the class and does not
    // look for duplicates. Running the same block twice would list the members twice, which the
    // flag in IMPLEMENT_CLASS prevents.
    explicit FClassBuilder(UClass* InClass) : Class(InClass) {}

    // Owner is deduced apart from C because a pointer to an inherited member has the parent's
    // type: naming a parent's member through the child still yields M Parent::*. This lets a class
    // list members that a parent declares, and the assertion limits Owner to C and its parents.
    template <class M, class Owner>
    FClassBuilder& Property(const char* PropName, M Owner::*Member, EEditAccess Edit, EScriptAccess Script,
                            const char* Description = "")
    {
        static_assert(std::is_base_of_v<Owner, C>, "the member must belong to the class or a parent");
        FProperty P;
        P.Name = PropName;
        P.Edit = Edit;
        P.Script = Script;
        P.Description = Description;
        ReflectStorage<M, Owner>(P, Member);
        using Traits = TValueTraits<M>;
        static_cast<FValueType&>(P) = ValueTypeOf<M>();
        // Get and Set are created only for types with value traits. For plain structs and arrays
        // both stay empty, and calling an empty std::function throws, so users must test them
        // first and go through ElementAddress, GetElement or SetElement where those are present.
        if constexpr (Traits::bSupported)
        {
            // The object is cast to C, not to Owner, even when the member is inherited, so the
            // accessor serves only objects of the class that listed it. When the cast fails the
            // result is an empty FValue, not an error.
            P.Get = [Member](const UObject* Obj) -> FValue {
                const C* Self = Cast<C>(Obj);
                return Self ? Traits::To(static_cast<const Owner*>(Self)->*Member) : FValue{};
            };
            const std::string Expected = P.TypeName;
            P.Set = [Member, Expected](UObject* Obj, const FValue& V) -> std::string {
                C* Self = Cast<C>(Obj);
                if (!Self)
                {
                    return "an object of class " + C::StaticClass()->GetName();
                }
                // As with struct fields, the value is converted before anything is stored, so a
                // failure leaves the object as it was.
                M Converted{};
                if (!Traits::From(V, Converted))
                {
                    return "a value of type " + Expected;
                }
                static_cast<Owner*>(Self)->*Member = Converted;
                return {};
            };
        }
        Class->Properties.push_back(std::move(P));
        return *this;
    }

    template <class R, class... A>
    FClassBuilder& Function(const char* FuncName, R (C::*Fn)(A...), uint32 Flags,
                            std::vector<std::string> ParamNames = {}, const char* Description = "")
    {
        // The lambda hides how the function is called, so that members, const members and static
        // functions share AddFunction. Its static_cast is unchecked and relies on Invoke having
        // verified with Cast that the object is a C.
        return AddFunction<R, A...>(FuncName, Flags, std::move(ParamNames), Description,
                                    [Fn](UObject* Obj, auto&&... Args) -> R {
                                        return (static_cast<C*>(Obj)->*Fn)(std::forward<decltype(Args)>(Args)...);
                                    });
    }
    template <class R, class... A>
    FClassBuilder& Function(const char* FuncName, R (C::*Fn)(A...) const, uint32 Flags,
                            std::vector<std::string> ParamNames = {}, const char* Description = "")
    {
        // A separate overload is needed because a pointer to a const member function is a
        // different type. FUNC_Const is added here, so the declaring block need not repeat it.
        return AddFunction<R, A...>(FuncName, Flags | FUNC_Const, std::move(ParamNames), Description,
                                    [Fn](UObject* Obj, auto&&... Args) -> R {
                                        return (static_cast<const C*>(Obj)->*Fn)(
                                            std::forward<decltype(Args)>(Args)...);
                                    });
    }
    template <class R, class... A>
    FClassBuilder& StaticFunction(const char* FuncName, R (*Fn)(A...), uint32 Flags,
                                  std::vector<std::string> ParamNames = {}, const char* Description = "")
    {
        // FUNC_Static does more than describe the function: AddFunction reads it to skip the
        // object check, so a static function can be invoked with a null object. The invoker
        // ignores the object it is given.
        return AddFunction<R, A...>(FuncName, Flags | FUNC_Static, std::move(ParamNames), Description,
                                    [Fn](UObject*, auto&&... Args) -> R {
                                        return Fn(std::forward<decltype(Args)>(Args)...);
                                    });
    }

    FClassBuilder& Event(const char* EventName, std::vector<FParamInfo> Params = {}, const char* Description = "")
    {
        // An event is recorded as a name with its parameters only; unlike a function, it gets
        // nothing to call.
        Class->Events.push_back(FEventInfo{EventName, std::move(Params), Description});
        return *this;
    }

    UClass* GetClass() const { return Class; }

private:
    // Struct values and fixed arrays are reached through their storage, element by element.
    template <class M, class Owner> static void ReflectStorage(FProperty& P, M Owner::*Member)
    {
        // Yields the member's address inside the object, or null when the object is not a C. The
        // const is cast away because ElementAddress takes a const object yet its result is also
        // written through. The address is good only while the object lives, so it is worked out on
        // each call and not kept.
        const auto Storage = [Member](const UObject* Obj) -> M* {
            const C* Self = Cast<C>(Obj);
            return Self ? &(static_cast<Owner*>(const_cast<C*>(Self))->*Member) : nullptr;
        };
        if constexpr (std::is_array_v<M>)
        {
            using E = std::remove_extent_t<M>;
            constexpr size_t N = std::extent_v<M>;
            P.ArrayDim = static_cast<int32>(N);
            // For an array of three, indices 0 to 2 pass while -1 and 3 do not. The accessors
            // below check each index themselves, so an index taken from a path needs no earlier
            // test to stay inside the array.
            const auto InRange = [](int32 I) { return I >= 0 && static_cast<size_t>(I) < N; };
            // Reflected fields are looked for before value traits, so an element type that has
            // both is reached through its fields. One that has neither gets only its ArrayDim,
            // with no way to reach the elements.
            if constexpr (requires { &TStructFields<E>::Reflect; })
            {
                P.Struct = StructOf<E>();
                P.ElementAddress = [Storage, InRange](const UObject* Obj, int32 I) -> void* {
                    M* Array = Storage(Obj);
                    return Array && InRange(I) ? static_cast<void*>(&(*Array)[I]) : nullptr;
                };
            }
            else if constexpr (TValueTraits<E>::bSupported)
            {
                using ET = TValueTraits<E>;
                // A wrong object and a bad index both read as an empty FValue. SetElement reports
                // the same two cases with one shared message.
                P.GetElement = [Storage, InRange](const UObject* Obj, int32 I) -> FValue {
                    M* Array = Storage(Obj);
                    return Array && InRange(I) ? ET::To((*Array)[I]) : FValue{};
                };
                const std::string Expected = ET::TypeName();
                P.SetElement = [Storage, InRange, Expected](UObject* Obj, int32 I, const FValue& V) -> std::string {
                    M* Array = Storage(Obj);
                    if (!Array || !InRange(I))
                    {
                        return "an element of an object of class " + C::StaticClass()->GetName();
                    }
                    // The element is overwritten only after the conversion succeeds, under the
                    // same rules as a single property of that type.
                    E Converted{};
                    if (!ET::From(V, Converted))
                    {
                        return "a value of type " + Expected;
                    }
                    (*Array)[I] = Converted;
                    return {};
                };
            }
        }
        else if constexpr (requires { &TStructFields<M>::Reflect; })
        {
            P.Struct = StructOf<M>();
            // A single struct has no elements, so the index is ignored and the accessor keeps the
            // same signature as for arrays. Code that walks a path can then call it one way for
            // both.
            P.ElementAddress = [Storage](const UObject* Obj, int32) -> void* { return Storage(Obj); };
        }
    }

    template <class R, class... A, class Call>
    FClassBuilder& AddFunction(const char* FuncName, uint32 Flags, std::vector<std::string> ParamNames,
                               const char* Description, Call Invoker)
    {
        FFunction F;
        F.Name = FuncName;
        F.Description = Description;
        F.Flags = Flags;
        {
            std::vector<FValueType> Types{ParamType<A>()...};
            const std::vector<bool> Outs{IsOutParam<A>()...};
            for (size_t I = 0; I < Types.size(); ++I)
            {
                // Missing names are made up from the position, and surplus names are ignored. With
                // two parameters and the single name "Damage", the list becomes "Damage" and
                // "Arg1".
                F.Params.emplace_back(I < ParamNames.size() ? ParamNames[I] : "Arg" + std::to_string(I),
                                      std::move(Types[I]), Outs[I]);
            }
        }
        if constexpr (!std::is_void_v<R>)
        {
            // References and const are stripped, so a function returning const FVector& reports
            // FVector. For void the field is left as it was.
            F.ReturnType = TypeNameOf<std::remove_cvref_t<R>>();
        }
        // Only the parameters are tested, and an empty list counts as callable. With an
        // unsupported parameter the function is still listed, but without Invoke. A callable
        // function's return type must be void or have value traits, or the call to To below will
        // not compile.
        constexpr bool bCallable = (TValueTraits<std::remove_cvref_t<A>>::bSupported && ...);
        if constexpr (bCallable)
        {
            const bool bStatic = (Flags & FUNC_Static) != 0;
            F.Invoke = [Invoker, bStatic, Name = std::string(FuncName)](UObject* Obj,
                                                                        const std::vector<FValue>& Args) {
                FInvokeResult Result;
                if (!bStatic && !Cast<C>(Obj))
                {
                    Result.Error = Name + " needs an object of class " + C::StaticClass()->GetName();
                    return Result;
                }
                // The count must match exactly and includes out parameters, so a function with one
                // input and one output takes two arguments. This check must come before
                // ConvertArgs, which indexes Args without looking at its size.
                if (Args.size() != sizeof...(A))
                {
                    Result.Error = Name + " takes " + std::to_string(sizeof...(A)) + " argument(s), got " +
                                   std::to_string(Args.size());
                    return Result;
                }
                // The converted arguments live here for the length of the call, stored without
                // references or const. This requires each parameter type to have a default
                // constructor, since the tuple is made before anything is converted.
                std::tuple<std::remove_cvref_t<A>...> Locals{};
                std::string Error;
                ConvertArgs<0, A...>(Args, Locals, Error);
                if (!Error.empty())
                {
                    Result.Error = Name + ": " + Error;
                    return Result;
                }
                if constexpr (std::is_void_v<R>)
                {
                    // The locals are passed as lvalues, which is what lets a parameter of type T&
                    // bind to its entry in the tuple.
                    std::apply([&](auto&... L) { Invoker(Obj, L...); }, Locals);
                }
                else
                {
                    // To runs inside the lambda, while Locals still exists, so a function that
                    // returns a reference to one of its arguments has its result converted before
                    // that argument is destroyed.
                    Result.Result = std::apply(
                        [&](auto&... L) { return TValueTraits<std::remove_cvref_t<R>>::To(Invoker(Obj, L...)); },
                        Locals);
                }
                // Reached only when the function has returned. The failures above leave earlier
                // and carry their reason in Error.
                Result.bOk = true;
                return Result;
            };
        }
        Class->Functions.push_back(std::move(F));
        return *this;
    }

    template <class A> static FValueType ParamType() { return ValueTypeOf<std::remove_cvref_t<A>>(); }
    template <class A> static bool IsOutParam()
    {
        // Only a reference to non-const counts as an output: int32& does, while int32, const
        // int32& and int32&& are inputs.
        return std::is_lvalue_reference_v<A> && !std::is_const_v<std::remove_reference_t<A>>;
    }

    // Walks the parameters by compile-time recursion, since each tuple entry has its own type, and
    // stops at the first argument that does not convert. Because the message counts from 1, a
    // string given for the second parameter of (int32, float) is reported as "argument 2 must be
    // float".
    template <size_t I, class... A, class Tuple>
    static void ConvertArgs(const std::vector<FValue>& Args, Tuple& Locals, std::string& Error)
    {
        if constexpr (I < sizeof...(A))
        {
            using Arg = std::remove_cvref_t<std::tuple_element_t<I, std::tuple<A...>>>;
            using ArgRef = std::tuple_element_t<I, std::tuple<A...>>;
            const bool bOut = std::is_lvalue_reference_v<ArgRef> && !std::is_const_v<std::remove_reference_t<ArgRef>>;
            // An output is not read from Args, so whatever the caller passed in its place is
            // accepted and the local keeps its default value.
            if (!bOut && !TValueTraits<Arg>::From(Args[I], std::get<I>(Locals)))
            {
                Error = "argument " + std::to_string(I + 1) + " must be " + TypeNameOf<Arg>() + ", got " +
                        ValueKindName(Args[I]);
                return;
            }
            ConvertArgs<I + 1, A...>(Args, Locals, Error);
        }
    }

    UClass* Class;
};

struct FClassRegistrar
{
    // A static object of this type registers its class while the program starts. IMPLEMENT_CLASS
    // passes null for Reflect because evaluating StaticClass for the first argument has already
    // listed the members; passing the block again would add them twice.
    FClassRegistrar(UClass* Class, void (*Reflect)(UClass*))
    {
        FClassRegistry::Register(Class);
        if (Reflect)
        {
            Reflect(Class);
        }
    }
};

// In the class body.
// The class is asked for on every cast, so once made and reflected it is answered from a pointer
// kept beside the class, without the guard of a function's static.
#define DECLARE_CLASS(ThisClass, SuperClass)                                                                 \
public:                                                                                                      \
    using Super = SuperClass;                                                                                \
    using ReflectedSelf = ThisClass;                                                                         \
    static UClass* StaticClass() { return KeptStaticClass ? KeptStaticClass : MakeStaticClass(); }          \
                                                                                                             \
private:                                                                                                     \
    static inline UClass* KeptStaticClass = nullptr;                                                         \
    static UClass* MakeStaticClass();                                                                        \
                                                                                                             \
public:

namespace ReflectionDetail
{
template <class T> UClass::FFactory FactoryFor()
{
    // An abstract class cannot be created with new, so it gets a null factory, and users of the
    // factory must allow for that. Other classes need a default constructor reachable from here,
    // or their IMPLEMENT_CLASS will not compile.
    if constexpr (std::is_abstract_v<T>)
    {
        return nullptr;
    }
    else
    {
        return []() -> UObject* { return new T(); };
    }
}
} // namespace ReflectionDetail

// In the source file, followed by a block that receives `FClassBuilder<ThisClass>& C`. The class
// lists its members on first use, so that script classes made in other files' static initialisers
// find their parents' properties and events whatever order the initialisers run in.
#define IMPLEMENT_CLASS(ThisClass, PackageName)                                                                     \
    static void ThisClass##_Reflect(FClassBuilder<ThisClass>& C);                                                   \
    UClass* ThisClass::MakeStaticClass()                                                                            \
    {                                                                                                               \
        static UClass Class(#ThisClass, ThisClass::Super::StaticClass(), PackageName,                              \
                            ReflectionDetail::FactoryFor<ThisClass>(), false);                                      \
        static bool bReflected = false;                                                                             \
        if (!bReflected)                                                                                            \
        {                                                                                                           \
            bReflected = true;                                                                                      \
            FClassBuilder<ThisClass> Builder(&Class);                                                               \
            ThisClass##_Reflect(Builder);                                                                           \
            KeptStaticClass = &Class;                                                                               \
        }                                                                                                           \
        return &Class;                                                                                              \
    }                                                                                                               \
    static const FClassRegistrar ThisClass##_Registrar(ThisClass::StaticClass(), nullptr);                         \
    static void ThisClass##_Reflect([[maybe_unused]] FClassBuilder<ThisClass>& C)

// Being inline, it is one object shared by all source files that include the header, not a copy in
// each.
inline constexpr const char* EnginePackage = "/Script/Engine";
