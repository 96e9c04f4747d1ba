// The 10,000 dictionary names and the 40,000-character draft that both benchmarks of the
// composer's marks use: the browser's (ui/bench/page.bench.ts) and the window's
// (marks_probe.js), so that their figures compare. A script whose value is its last
// expression, so that either side can take it in.
(() => {
  const first = ['Ahmet', 'Ayşe', 'Mehmet', 'Zeynep', 'Mustafa', 'Elif', 'Hüseyin', 'Fatma', 'İbrahim', 'Emine'];
  const last = ['Yılmaz', 'Kaya', 'Demir', 'Şahin', 'Çelik', 'Yıldız', 'Öztürk', 'Aydın', 'Arslan', 'Doğan'];
  const names = [];
  for (let i = 0; names.length < 10000; i++) {
    const double = Math.floor(i / 1000) > 0 ? `-${last[Math.floor(i / 1000) % 10]}` : '';
    names.push(`${first[i % 10]} ${first[Math.floor(i / 10) % 10]} ${last[Math.floor(i / 100) % 10]}${double}`);
  }
  const paragraph = (i) =>
    `${i + 1}. Davacı ${names[(i * 37) % names.length]} vekili olarak, T.C. kimlik no 10000000146 olan müvekkilim adına ` +
    `İstanbul 3. Asliye Hukuk Mahkemesi'nin 2024/${i + 100} esas sayılı dosyasına beyanda bulunuyoruz; karşı taraf ` +
    `${names[(i * 91) % names.length]} ile yapılan görüşmede uzlaşma sağlanamamıştır.\n`;
  let draft = '';
  for (let i = 0; draft.length < 40000; i++) draft += paragraph(i);
  return { names, draft: draft.slice(0, 40000) };
})()
