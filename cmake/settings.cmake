# Values the product leaves to its builder. Override with -D on the cmake command line.
set(LUMOR_IDENTIFIER "example.lumor.app" CACHE STRING "Reverse-domain application identifier")
set(LUMOR_API_ORIGIN "https://api.lumor.example" CACHE STRING "HTTPS origin of the web service API")
set(LUMOR_SITE_ORIGIN "https://lumor.example" CACHE STRING "HTTPS origin of the product web site (update feed, downloads)")
set(LUMOR_UPDATER_PUBKEY "RWS+FQvMSGOyiW5ym5XK6m9ENiCtc3QtUNKMSq/JShVWF6aMphWs+ALk" CACHE STRING
    "Updater public key: the key line of a minisign .pub file; its secret key is never committed")
set(LUMOR_AUTHORS "Lumor" CACHE STRING "Package authors")
set(LUMOR_DOWNLOAD_PAGE "https://lumor.example/stiahnut" CACHE STRING "Download page shown when an update cannot install")
