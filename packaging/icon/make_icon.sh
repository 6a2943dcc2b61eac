#!/bin/sh
# Redraws packaging/icon/snapwit.png, the one source image of every application icon size:
# a roulette wheel in the game's button colours with a captioned photo at its hub.
# Needs ImageMagick and the bundled NotoSansJP Black font.
set -e
cd "$(dirname "$0")"
convert -size 1024x1024 xc:none \
  -fill '#2196F3' -draw 'roundrectangle 64,64 960,960 180,180' \
  -fill '#1976D2' -draw 'circle 512,512 512,170' \
  -fill '#FFEB3B' -draw 'path "M 512,512 L 512,170 A 342,342 0 0,1 808,341 Z"' \
  -fill '#4CAF50' -draw 'path "M 512,512 L 808,341 A 342,342 0 0,1 808,683 Z"' \
  -fill '#F44336' -draw 'path "M 512,512 L 808,683 A 342,342 0 0,1 512,854 Z"' \
  -fill '#FFFFFF' -draw 'path "M 512,512 L 512,854 A 342,342 0 0,1 216,683 Z"' \
  -fill '#FFFAD2' -draw 'path "M 512,512 L 216,683 A 342,342 0 0,1 216,341 Z"' \
  -fill '#9E9E9E' -draw 'path "M 512,512 L 216,341 A 342,342 0 0,1 512,170 Z"' \
  -fill white -stroke '#212121' -strokewidth 14 -draw 'roundrectangle 330,360 694,664 24,24' \
  -stroke none -fill '#64B5F6' -draw 'rectangle 356,386 668,560' \
  -fill '#388E3C' -draw 'polygon 356,560 470,440 560,520 610,470 668,530 668,560' \
  -fill '#FFEB3B' -draw 'circle 610,430 610,452' \
  -fill '#212121' -font ../../assets/fonts/NotoSansJP-Black.otf -pointsize 64 -gravity center -annotate +0+86 '一言' \
  -fill '#212121' -draw 'polygon 490,96 534,96 512,150' \
  -depth 8 -strip snapwit.png
