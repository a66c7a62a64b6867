#pragma once

// The instruction-set forms of the engine's busiest loops, chosen at run time.
// Every form runs the same scalar and four-lane operations in the same order,
// and none forms a multiply-add (the engine is compiled with -ffp-contract=off),
// so all of them give the same words. The wider encodings only save work the
// loops do besides their arithmetic: VEX's three operands the register copies,
// AVX-512's thirty-two registers most of the spills.
namespace engine
{
enum class CodeForm
{
    sse2,
    avx,   // VEX encoding
    avx512 // EVEX encoding, thirty-two registers
};

// The form the loops run: the best one the processor and the system support,
// unless a test has picked another.
CodeForm code_form() noexcept;
// Picks the form for later calls (tests compare them); a form the machine lacks
// gives the best one below it. Returns the form now in use.
CodeForm set_code_form (CodeForm form) noexcept;
} // namespace engine

#if defined(__x86_64__) || defined(_M_X64)
 #define QX_CODE_FORMS 1
#else
 #define QX_CODE_FORMS 0
#endif

// Defines `name` (with the parameter list `parameters`) to run the always-inline
// `body` (called with `arguments`) compiled in the form code_form() names.
#if QX_CODE_FORMS
 #define QX_DEFINE_CODE_FORMS(name, body, parameters, arguments)                                              \
     [[gnu::noinline]] void name##Sse2 parameters { body arguments; }                                            \
     [[gnu::noinline, gnu::target ("avx")]] void name##Avx parameters { body arguments; }                        \
     [[gnu::noinline, gnu::target ("avx512f,avx512vl,prefer-vector-width=128")]] void name##Avx512 parameters   \
     {                                                                                                         \
         body arguments;                                                                                       \
     }                                                                                                         \
     void name parameters                                                                                      \
     {                                                                                                         \
         switch (::engine::code_form())                                                                        \
         {                                                                                                     \
             case ::engine::CodeForm::avx512: name##Avx512 arguments; break;                                  \
             case ::engine::CodeForm::avx: name##Avx arguments; break;                                        \
             case ::engine::CodeForm::sse2:                                                                    \
             default: name##Sse2 arguments; break;                                                             \
         }                                                                                                     \
     }
#else
 #define QX_DEFINE_CODE_FORMS(name, body, parameters, arguments) \
     void name parameters { body arguments; }
#endif
