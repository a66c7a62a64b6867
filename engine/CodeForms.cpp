#include "engine/CodeForms.h"

#include <atomic>
#include <initializer_list>

namespace engine
{
namespace
{
bool available (CodeForm form) noexcept
{
#if QX_CODE_FORMS
    // GCC's checks include the system's saving of the wider register state (XGETBV).
    __builtin_cpu_init();
    switch (form)
    {
        case CodeForm::sse2: return true;
        case CodeForm::avx: return __builtin_cpu_supports ("avx");
        case CodeForm::avx512: return __builtin_cpu_supports ("avx512f") && __builtin_cpu_supports ("avx512vl");
    }
    return false;
#else
    return form == CodeForm::sse2;
#endif
}

// The requested form, or the best one below it that the machine has.
CodeForm usable (CodeForm wanted) noexcept
{
    for (auto form : { CodeForm::avx512, CodeForm::avx, CodeForm::sse2 })
        if (static_cast<int> (form) <= static_cast<int> (wanted) && available (form))
            return form;
    return CodeForm::sse2;
}

std::atomic<CodeForm>& current() noexcept
{
    static std::atomic<CodeForm> form { usable (CodeForm::avx512) };
    return form;
}
} // namespace

CodeForm code_form() noexcept
{
    return current().load (std::memory_order_relaxed);
}

CodeForm set_code_form (CodeForm wanted) noexcept
{
    const CodeForm form = usable (wanted);
    current().store (form, std::memory_order_relaxed);
    return form;
}
} // namespace engine
