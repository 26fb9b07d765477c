# Build configuration: every key, passphrase and host the launcher is built with.
# Each value is a cache variable, so a build can override it:
#   cmake --preset release -DOSTRA_ACCOUNT_HOST=https://accounts.example.org
# The defaults are the values the launcher family ships with.

set(OSTRA_LIST_SIGN_KEY "Rk3mVq8ZtL2wYc6B" CACHE STRING "list service signing key")
set(OSTRA_ACCOUNT_HOST "http://127.0.0.1:18090" CACHE STRING
    "account service base address (http:// or https://, no trailing /)")
set(OSTRA_ACCOUNT_SECRET "Hq4Tz8Lp7Rv6Xn0Bc5Wj9Ks3Fd7Gy1Pa4Ue8Io2Mb6Nh0Qt5Zr9Lx3Vk7Cw1Sf0J" CACHE STRING
    "account service signing secret")

set(OSTRA_PASS_CONFIG_OUTER "A17F02E9-6D3B-4C8A-9E21-7B5D40C3F618" CACHE STRING "configuration block, outer layer")
set(OSTRA_PASS_CONFIG_INNER "C5E2A9D0-3F64-4B7E-8D13-92A6E5F0B7C4" CACHE STRING "configuration block, inner layer")
set(OSTRA_PASS_SKIN "9B1E7C40-D6A2-4F83-B71C-5E0D29A8F4E6" CACHE STRING "skin data")
set(OSTRA_PASS_LAUNCH "7D2F9A16-B3C8-4E05-9A7D-1C6E83F2A0B9-F4E1C7A2-6B39-4A8E-B5D0-2E7F91C4A6D3" CACHE STRING
    "launch record")
# Six GUIDs joined as G1-G2G3-G4G5-G6 (219 characters).
set(OSTRA_PASS_LONG
    "E0E5F695-4939-42D2-9AC3-EFE348A2BD73-97A28BC3-784F-464F-A1C9-6209866039C9E1215ABA-DF4D-4CE9-B689-5E9AC7E1C534-054635F0-1EA4-48B5-9BFC-F84C97EC3466512355C9-3599-4482-B366-96AE5821655D-0CD897D7-1D68-417C-97B3-A154C85BB097"
    CACHE STRING "long passphrase: server-list cache, message coder, handshake keys")

# The two handshake keys, stored enciphered under the long passphrase (string form, Base64).
# Regenerate with: ostra-pack codec encrypt-string --pass long KEY
set(OSTRA_HANDSHAKE_KEY_A_CIPHER "GqbwLXgo62rYpLZFduH4zTwYV1kB76l7baOO+Z/7LrqAGMTvr45MgwmQ/I+CK+SceBfK5cZ75WYvEexRlN8D1dd0CPBCi8yjG+qz8fpJDB2VeLdR" CACHE STRING "handshake key A, enciphered (112 Base64 characters)")
set(OSTRA_HANDSHAKE_KEY_B_CIPHER "ZfzFoNZ63lOtZzirFE4iOUvMo3rSwRWV7tDJD5LL1ooNVxdGhqlz3MSU+14=" CACHE STRING "handshake key B, enciphered (60 Base64 characters)")

# The message coder's password until a server is selected; only its first 16 bytes key AES-128.
set(OSTRA_MESSAGE_PASSWORD "Kd4wQz7mPx2bTn9vLr3hYs6" CACHE STRING "default password of the message coder")

set(OSTRA_XXTEA_KEY "Pw8cTn2Qho" CACHE STRING "XXTEA key of server lists and the environment file")
set(OSTRA_XXTEA_MARKER "Zk5vRa9e" CACHE STRING "marker in front of XXTEA-enciphered texts")
set(OSTRA_ANSI_CODEPAGE "GBK" CACHE STRING "iconv name of the ANSI code page of binary records")

# Hosts of the two update sources whose pages point elsewhere: the cloud drive's download
# endpoint ("/share/downloadfile") and the album service's picture pages ("/picture/detail/").
set(OSTRA_CLOUD_DRIVE_HOST "http://127.0.0.1:18092" CACHE STRING
    "cloud drive download endpoint host (http:// or https://, no trailing /)")
set(OSTRA_ALBUM_HOST "http://127.0.0.1:18093" CACHE STRING
    "album service host (http:// or https://, no trailing /)")

configure_file(${CMAKE_CURRENT_LIST_DIR}/build_config.h.in
               ${CMAKE_BINARY_DIR}/generated/ostra/build_config.h @ONLY)
add_library(ostra_build_config INTERFACE)
target_include_directories(ostra_build_config INTERFACE ${CMAKE_BINARY_DIR}/generated)
