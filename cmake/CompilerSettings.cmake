# Flags shared by every target of the program, JUCE's modules included.

# The checksums must be bit-exact across compilers and platforms: no fused multiply-add contraction.
add_compile_options(-ffp-contract=off)

if(PLEXA_SANITIZE)
    add_compile_options(-fsanitize=${PLEXA_SANITIZE} -fno-omit-frame-pointer -fno-sanitize-recover=all)
    add_link_options(-fsanitize=${PLEXA_SANITIZE})
endif()

# Warnings for the program's own code (JUCE's modules are compiled without them).
add_library(plexa_warnings INTERFACE)
target_compile_options(plexa_warnings INTERFACE -Wall -Wextra -Wno-unused-parameter)
if(PLEXA_WERROR)
    target_compile_options(plexa_warnings INTERFACE -Werror)
endif()
