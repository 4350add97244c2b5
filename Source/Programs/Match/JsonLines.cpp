#include "Match/JsonLines.h"

#include <cmath>
#include <fstream>
#include <limits>

namespace JsonLines
{
std::string Read(const std::string& Path, const std::function<void(const Json&, size_t)>& Line)
{
    std::ifstream In(Path, std::ios::binary);
    if (!In)
    {
        return Path + ": cannot read the file";
    }
    std::string Text;
    size_t Number = 0;
    while (std::getline(In, Text))
    {
        ++Number;
        if (Text.empty())
        {
            continue;
        }
        const std::string Where = Path + ":" + std::to_string(Number) + ": ";
        Json Value;
        try
        {
            Value = Json::parse(Text);
        }
        catch (const Json::parse_error& E)
        {
            // nlohmann's message names the byte; say what the line is.
            return Where + "malformed JSON line (" + (In.eof() ? "truncated? " : "") + E.what() + ")";
        }
        try
        {
            if (!Value.is_object())
            {
                throw FLineError("expected a JSON object");
            }
            Line(Value, Number);
        }
        catch (const FLineError& E)
        {
            return Where + E.what();
        }
    }
    return {};
}

const Json& Field(const Json& Object, const char* Key)
{
    const auto It = Object.find(Key);
    if (It == Object.end())
    {
        throw FLineError(std::string("missing \"") + Key + "\"");
    }
    return *It;
}

namespace
{
[[noreturn]] void WrongType(const char* Key, const char* Expected, const Json& Got)
{
    throw FLineError(std::string("\"") + Key + "\" must be " + Expected + ", got " + Got.type_name());
}
} // namespace

double Number(const Json& Object, const char* Key)
{
    const Json& V = Field(Object, Key);
    if (!V.is_number())
    {
        WrongType(Key, "a number", V);
    }
    return V.get<double>();
}

float ToFloat(double Value, const char* What)
{
    if (!(std::fabs(Value) <= static_cast<double>(std::numeric_limits<float>::max())))
    {
        throw FLineError(std::string("\"") + What + "\" is out of range");
    }
    return static_cast<float>(Value);
}

float Float(const Json& Object, const char* Key)
{
    return ToFloat(Number(Object, Key), Key);
}

int64_t Integer(const Json& Object, const char* Key)
{
    const Json& V = Field(Object, Key);
    if (!V.is_number_integer())
    {
        WrongType(Key, "a whole number", V);
    }
    return V.get<int64_t>();
}

uint64_t Unsigned(const Json& Object, const char* Key)
{
    const Json& V = Field(Object, Key);
    if (!V.is_number_unsigned())
    {
        WrongType(Key, "a whole number from 0", V);
    }
    return V.get<uint64_t>();
}

std::string String(const Json& Object, const char* Key)
{
    const Json& V = Field(Object, Key);
    if (!V.is_string())
    {
        WrongType(Key, "a string", V);
    }
    return V.get<std::string>();
}

bool Bool(const Json& Object, const char* Key)
{
    const Json& V = Field(Object, Key);
    if (!V.is_boolean())
    {
        WrongType(Key, "true or false", V);
    }
    return V.get<bool>();
}

std::vector<double> Numbers(const Json& Value, const char* What, size_t Count)
{
    if (!Value.is_array() || Value.size() != Count)
    {
        throw FLineError(std::string("\"") + What + "\" must be an array of " + std::to_string(Count) +
                         " numbers");
    }
    std::vector<double> Out;
    for (const Json& V : Value)
    {
        if (!V.is_number())
        {
            throw FLineError(std::string("\"") + What + "\" must hold numbers, got " + V.type_name());
        }
        Out.push_back(V.get<double>());
    }
    return Out;
}

std::string Dump(const Json& Value)
{
    return Value.dump(-1, ' ', false, Json::error_handler_t::replace);
}

double Rounded(double Value, double Scale)
{
    return std::round(Value * Scale) / Scale + 0.0;
}

Json VectorJson(const FVector& V)
{
    return Json::array({Rounded(V.X), Rounded(V.Y), Rounded(V.Z)});
}
} // namespace JsonLines
