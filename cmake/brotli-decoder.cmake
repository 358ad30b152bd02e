# The brotli decoder for the Windows build, compiled from the sources that
# scripts/fetch-brotli-source.sh put in LUMOR_BROTLI_SOURCE_DIR.
set(LUMOR_BROTLI_SOURCE_DIR "" CACHE PATH "brotli sources for the cross build")
if(NOT EXISTS "${LUMOR_BROTLI_SOURCE_DIR}/c/include/brotli/decode.h")
  message(FATAL_ERROR "LUMOR_BROTLI_SOURCE_DIR must hold the brotli sources (scripts/fetch-brotli-source.sh)")
endif()
set(brotli_c ${LUMOR_BROTLI_SOURCE_DIR}/c)
add_library(lumor_brotlidec STATIC
  ${brotli_c}/common/constants.c ${brotli_c}/common/context.c ${brotli_c}/common/dictionary.c
  ${brotli_c}/common/platform.c ${brotli_c}/common/transform.c
  ${brotli_c}/dec/bit_reader.c ${brotli_c}/dec/decode.c ${brotli_c}/dec/huffman.c ${brotli_c}/dec/state.c)
target_include_directories(lumor_brotlidec SYSTEM PUBLIC ${brotli_c}/include)
