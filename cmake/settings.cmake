# Values the product leaves to its builder. Override with -D on the cmake command line.
set(LUMOR_IDENTIFIER "example.lumor.app" CACHE STRING "Reverse-domain application identifier")
set(LUMOR_API_ORIGIN "https://api.lumor.example" CACHE STRING "HTTPS origin of the web service API")
set(LUMOR_SITE_ORIGIN "https://lumor.example" CACHE STRING "HTTPS origin of the product web site (update feed, downloads)")
set(LUMOR_UPDATER_PUBKEY "" CACHE STRING "Updater public key (minisign, Base64); none is committed")
set(LUMOR_AUTHORS "Lumor" CACHE STRING "Package authors")
set(LUMOR_DOWNLOAD_PAGE "https://lumor.example/stiahnut" CACHE STRING "Download page shown when an update cannot install")
